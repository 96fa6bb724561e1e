/*
 * Shows the running focus session as a row of ring, time, status and stop button, and takes no
 * space without one. bind() looks for the surrounding store scope and follows its ticks and focus
 * changes; every signal makes a fresh Face with faceOf(), which showFace() puts into the row. A
 * clock built outside a scope stays empty and tries again when it gets a new parent or is
 * polished.
 */
#include "app/ui/kit/BlockClock.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/focus/FocusTicker.h"
#include "app/l10n/AppLocalizations.h"
#include "app/l10n/Formats.h"
#include "app/ui/kit/Buttons.h"
#include "app/ui/kit/FocusRing.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/TikMoment.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {
namespace {

FocusRingLook ringLook(double progress, bool muted) {
  return {.size = 36, .progress = progress, .muted = muted, .full = false, .stroke = 3.5, .ringToEdge = false};
}

}  // namespace

BlockClock::BlockClock(QWidget* parent) : KitWidget(parent) {
  row_ = new QWidget(this);
  auto* row = new QHBoxLayout(row_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  ring_ = new FocusRing(ringLook(0, false), row_);
  row->addWidget(ring_, 0, Qt::AlignVCenter);
  row->addSpacing(12);
  auto* column = new QVBoxLayout;
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  clock_ = new KitLabel({}, [](const QWidget* w) { return ThemeX::ty(w).countdown(); }, 1, row_);
  clock_->setObjectName(QStringLiteral("blockClock"));
  status_ = new KitLabel(
      {}, [](const QWidget* w) { return ThemeX::ty(w).meta().withColor(ThemeX::c(w).textSecondary); }, 1, row_);
  status_->setObjectName(QStringLiteral("blockStatus"));
  column->addWidget(clock_);
  column->addWidget(status_);
  row->addLayout(column, 1);
  stop_ = new PrimaryButton(
      tr4("Stop", "Stop", "Arrêter", "Stopp"),
      [this] {
        // Without a TikMoment instance the tap does nothing.
        if (TikMoment* moment = TikMoment::instance()) moment->stop(this);
      },
      {.play = false, .fullWidth = false, .outlined = true}, row_);
  stop_->setObjectName(QStringLiteral("blockStop"));
  row->addWidget(stop_, 0, Qt::AlignVCenter);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(row_);
  // Last, because bind() may call showFace() at once, which needs the row and its parts.
  bind();
}

bool BlockClock::event(QEvent* event) {
  const bool handled = KitWidget::event(event);
  // bound_ ends the retries once a scope is found, so the signals are followed a single time.
  if (!bound_ && (event->type() == QEvent::ParentChange || event->type() == QEvent::Polish)) bind();
  return handled;
}

void BlockClock::bind() {
  if (!StoreScope::find(this)) {
    // showing_ starts out true, so this first empty face really hides the row.
    showFace(std::nullopt);
    return;
  }
  bound_ = true;
  const auto update = [this] {
    showFace(faceOf(StoreScope::read<StudyFigures>(this), StoreScope::read<FocusControl>(this).focusNow()));
  };
  StoreScope::follow(this, {&FocusTicker::tickChanged, &FocusControl::focusChanged}, update);
  // The signals only tell of later changes, so the current session is shown right away.
  update();
}

std::optional<BlockClock::Face> BlockClock::faceOf(const FocusStore& store, Moment now) {
  const std::optional<FocusSession> session = store.runningSession();
  if (!session) return std::nullopt;
  const FocusView view = session->viewAt(now);
  return Face{
      .ring = ringLook(view.progress, view.inPause),
      .clock = fmtClock(view.left ? *view.left : view.focus),
      .status = view.line,
      // Another device's session is stopped there; a held one only by a touch.
      .stop = session->mine && !session->tapOnlyAt(now),
  };
}

void BlockClock::showFace(const std::optional<Face>& face) {
  if (!face) {
    if (showing_) {
      showing_ = false;
      row_->hide();
      // The zero maximum makes a surrounding layout give the box no room; it is lifted again when
      // a session appears. Both happen only on a change of showing_, so an ordinary tick leaves
      // the size limits alone.
      setMaximumSize(0, 0);
    }
    return;
  }
  // The contents are set before the row is shown, so it does not appear with those of an earlier
  // session.
  ring_->setLook(face->ring);
  clock_->setText(face->clock);
  status_->setText(face->status);
  stop_->setVisible(face->stop);
  if (!showing_) {
    showing_ = true;
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    row_->show();
  }
}

}  // namespace vamsu::app
