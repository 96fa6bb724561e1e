/*
 * Lays out and drives a dark sideways page with a clock, a session visual and two controls that
 * fade in on a touch. State changes and resizes run fill, which reads the session into
 * FocusTimerParts, computes the LandscapeGroup in unzoomed units, updates the child widgets and
 * ends in place, where the units become pixels. A press anywhere on the page goes through the
 * application's event filter to touch, which starts a fade in and a timer for the fade out. Each
 * animation frame changes shown_ and calls place again, so geometry and opacity are set in one
 * spot. Apart from this, awake tells a hook whether the screen should stay on.
 */
#include "app/ui/screens/focusscreen/FocusLandscape.h"

#include <QAccessible>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QWindow>

#include <algorithm>
#include <cmath>

#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/focus/FocusChoice.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/focus/FocusTicker.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/ui/focusparts/FocusDark.h"
#include "app/ui/focusparts/FocusGeometry.h"
#include "app/ui/focusparts/FocusRoundButton.h"
#include "app/ui/focusparts/FocusSlot.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/base/PhoneFrame.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/theme/AppTheme.h"
#include "platform/motion/ReducedMotion.h"

namespace vamsu::app {

namespace {

constexpr int kFrameMs = 16;

// Sets how visible a control is and whether it takes presses. The effect is made once and reused,
// because setting a new one on a widget deletes the old. An unusable control lets the mouse
// through to the page below, so a faded-out button can't be tapped by accident.
void fade(QWidget* w, double opacity, bool usable) {
  if (!w) return;
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect());
  if (!effect) {
    effect = new QGraphicsOpacityEffect(w);
    w->setGraphicsEffect(effect);
  }
  effect->setOpacity(opacity);
  w->setAttribute(Qt::WA_TransparentForMouseEvents, !usable);
}

}  // namespace

// ---- the group ---------------------------------------------------------------

QSizeF LandscapeGroup::clockRoom() const {
  // The visual counts for its drawn width, side less both insets. With a safe width of 800, side
  // 320, inset 57.6 and gap 64, the clock may take 800 - 204.8 - 64 = 531.2. On a very narrow
  // screen the result stops at 0 instead of going negative.
  return {std::max(0.0, safe.width() - (side - 2 * inset) - gap), safe.height()};
}

LandscapeGroup::Placed LandscapeGroup::place(QSizeF clock) const {
  const double v = side - 2 * inset;
  const double w = clock.width() + gap + v;
  double x = safe.center().x() - w / 2;
  if (rightLimit && x + w > *rightLimit) x = *rightLimit - w;
  // This comes after the right limit so that the left edge wins when the block can't satisfy both.
  x = std::max(x, safe.left());
  Placed out;
  out.clock = QRectF(x, safe.center().y() - clock.height() / 2, clock.width(), clock.height());
  // The square starts one inset early, which leaves exactly the gap between the clock and what is
  // drawn. Vertically the middle of the drawn band, not of the square, lies on the centre line,
  // level with the middle of the clock.
  out.visual = QRectF(x + clock.width() + gap - inset, safe.center().y() - (bandTop + bandGround) / 2, side, side);
  return out;
}

// A height of 360 gives 64.8; heights under about 244 stay at 44 and those over 400 at 72.
double LandscapeGroup::clockSize(double safeHeight) { return std::clamp(0.18 * safeHeight, 44.0, 72.0); }

LandscapeGroup LandscapeGroup::of(QSizeF screen, QMarginsF insets, bool trees,
                                  const std::function<std::optional<double>(QSizeF)>& visualTop, bool hasButton) {
  LandscapeGroup g;
  // An inset replaces the minimum margin and is not added to it: a left inset of 44 gives 44,
  // while an inset of 0 still gives 24 at the sides and 16 at the top and bottom.
  g.safe = QRectF(QPointF(std::max(insets.left(), 24.0), std::max(insets.top(), 16.0)),
                  QPointF(screen.width() - std::max(insets.right(), 24.0),
                          screen.height() - std::max(insets.bottom(), 16.0)));
  // Width or height limits the square, whichever is tighter. A safe area of 800 by 400 gives
  // min(336, 320) = 320 with trees and min(336, 264) = 264 without.
  g.side = std::min(0.42 * g.safe.width(), (trees ? 0.8 : 0.66) * g.safe.height());
  const QSizeF square(g.side, g.side);
  if (trees) {
    // A missing callback and a callback without an answer both put the band's top at the top of
    // the square.
    g.bandTop = visualTop ? visualTop(square).value_or(0) : 0;
    g.bandGround = FocusCardLayout::groundIn(square);
    g.inset = 0.18 * g.side;
  } else {
    g.bandTop = 0;
    g.bandGround = g.side;
    // Without trees the drawn part is 82 % of the square, at most 220 wide, and the rest is split
    // over both sides. A side of 264 draws 216.48 and leaves an inset of 23.76.
    g.inset = (g.side - std::min(0.82 * g.side, 220.0)) / 2;
  }
  g.gap = std::clamp(0.16 * g.safe.height(), 36.0, 64.0);
  // Keeps the group clear of the 96 wide corner button that place puts at the right edge, with 12
  // between them. Without trees no limit is set and the group stays centred.
  if (hasButton && trees) g.rightLimit = g.safe.right() - 96 - 12;
  return g;
}

// ---- the page ----------------------------------------------------------------

bool FocusLandscape::running(const FocusControl& store, const LockBridge& lock) {
  // The device's own session goes before a mirrored one, and either counts only when it is marked
  // as mine.
  if (!lock.lockInUse()) return false;
  std::optional<FocusSession> session = store.ownSession();
  if (!session) session = store.mirroredSession();
  return session && session->mine;
}

bool FocusLandscape::shows(const QWidget*, const FocusControl&) {
  // No screen of this platform is of phone type.
  return false;
}

std::function<void(bool)>& FocusLandscape::stayAwakeHook() {
  // The default does nothing, so callers can invoke the hook without testing it. The reference
  // lets a caller install another function.
  static std::function<void(bool)> hook = [](bool) {};
  return hook;
}

FocusLandscape::FocusLandscape(QWidget* parent) : KitWidget(parent), actions_(this, [this] { fill(); }) {
  setObjectName(QStringLiteral("focus-liggend"));
  // Qt may skip clearing the background because paintEvent fills the whole rectangle; that fill
  // has to stay complete.
  setAttribute(Qt::WA_OpaquePaintEvent);
  AppTheme::apply(this, Brightness::Dark);
  visual_ = new FocusSlot(this);
  clock_ = FocusTimerParts::makeClock(this);
  sub_ = new KitLabel(QString(), [](const QWidget* w) {
                        const TextStyle s = ThemeX::ty(w).body().withColor(ThemeX::c(w).textSecondary);
                        return s.withScale(s.scale * ThemeX::zoom(w));
                      },
                      1, this);
  sub_->setObjectName(QStringLiteral("liggend-pauze"));
  // Presses on child widgets go to those children first, so the page watches the whole application
  // to notice them. The destructor takes the filter off again.
  qApp->installEventFilter(this);
  connect(&FocusDark::instance(), &FocusDark::inViewChanged, this, [this] { awake(); });
  StoreScope::follow(this, {&FocusTicker::tickChanged, &FocusControl::focusChanged, &StoreSettings::settingsChanged},
                     [this] { fill(); });
  fill();
}

// The timer callbacks hold this page's pointer, so pending ones are cancelled here. timers_ stays
// null until the first touch. The hook gets false whatever was last reported, so that no request
// to stay awake outlives the page.
FocusLandscape::~FocusLandscape() {
  qApp->removeEventFilter(this);
  stayAwakeHook()(false);
  if (timers_) {
    if (frameTimer_) timers_->cancel(frameTimer_);
    if (hideTimer_) timers_->cancel(hideTimer_);
  }
}

void FocusLandscape::fill() {
  FocusControl* store = StoreScope::find<FocusControl>(this);
  if (!store) return;
  const FocusTimerParts parts = actions_.partsOf(this, *store);
  const double z = ThemeX::zoom(this);
  // From here the layout is in unzoomed units: 1600 pixels at zoom 2 count as 800. place
  // multiplies by the zoom again.
  const QSizeF screen(width() / z, height() / z);
  const QMargins insets = PhoneFrame::safeInsets(this);
  const std::optional<Course> course =
      parts.session ? parts.choice->courseOf(parts.session->courseId) : std::optional<Course>();
  const Moment now = parts.now;
  const bool routine = parts.routineMode, table = parts.tableSession();
  const bool trees = parts.trees;
  // Gives the top of the drawn tree for a square of the given size. Routine mode, a table session
  // or a missing FocusChoice give no value, which LandscapeGroup::of reads as 0.
  const auto top = [this, course, now, routine, table, trees](QSizeF size) -> std::optional<double> {
    const FocusChoice* choice = StoreScope::find<FocusChoice>(this);
    if (!choice || routine || table) return std::nullopt;
    return FocusSlot::treeTop(*choice, StoreScope::read<StudyFigures>(this), trees, course, now, size);
  };
  const std::optional<FocusTimerParts::Button> button = parts.button(96);
  group_ = LandscapeGroup::of(screen, QMarginsF(insets), trees, top, button.has_value());

  visual_->set(parts.visual());
  const auto view = parts.view();

  const double size = LandscapeGroup::clockSize(group_.safe.height());
  const bool pause = view && view->inPause;
  clock_->setStyle([size, pause](const QWidget* w) {
    TextStyle s = FocusTimerParts::clockStyle(w, pause);
    const double base = ThemeX::ty(w).clock().size;
    // Letter spacing follows the font size, so the digits keep their proportions when the clock is
    // larger or smaller than the theme's own. It must use the base size, read before s.size is
    // replaced.
    s.letterSpacing *= size / base;
    s.size = size;
    s.height = 1.07;
    return s;
  });
  parts.applyClock(clock_);
  const bool onBreak = parts.onBreak();
  const auto sub = parts.subText();
  // The second line needs both a break and a text. Its hidden flag also decides in place whether
  // room is kept for it.
  sub_->setVisible(onBreak && sub.has_value());
  sub_->setText(sub.value_or(QString()));

  // The overlays.
  if (parts.trailing() == FocusTimerParts::Trailing::none) {
    if (trailing_) trailing_->deleteLater();
    trailing_ = nullptr;
  } else if (!trailing_) {
    const bool emergency = parts.trailing() == FocusTimerParts::Trailing::emergency;
    trailing_ = new FocusQuietAction(emergency ? FocusTimerParts::emergencyText() : FocusTimerParts::lockedText(),
                                     [this, emergency] { emergency ? actions_.emergency() : actions_.lock(); }, this);
    trailing_->setObjectName(QStringLiteral("liggend-boven"));
    trailing_->show();
  }
  if (!button) {
    if (button_) button_->deleteLater();
    button_ = nullptr;
  } else {
    std::function<void()> tap;
    if (button->action) {
      // The tap keeps a guarded pointer, so a call after the page is gone does nothing.
      QPointer<QWidget> self(this);
      tap = [self, action = button->action] {
        if (self) action(self);
      };
    }
    // An existing button is updated in place. fill runs on each tick, and a new button each time
    // would lose a press in progress and the current fade.
    if (!button_) {
      button_ = new FocusRoundButton(button->look, tap, this);
      button_->setObjectName(QStringLiteral("liggend-knop"));
      button_->show();
    } else {
      button_->setLook(button->look);
      button_->setOnTap(tap);
    }
  }
  // Comes last because place measures the labels with their new text and style and reads the group
  // computed above.
  place();
}

void FocusLandscape::place() {
  const double z = ThemeX::zoom(this);
  const auto px = [z](const QRectF& r) {
    // Rounds outwards to whole pixels, so a fractional size doesn't cut off the edge of a text.
    return QRectF(r.left() * z, r.top() * z, r.width() * z, r.height() * z).toAlignedRect();
  };
  const QSizeF room = group_.clockRoom();
  const QSize hint = clock_->sizeHint();
  // isHidden tests the label's own flag; isVisible would also be false while the page itself isn't
  // shown yet. At zoom 2 a hint of 40 pixels adds 6 + 20 = 26 units to the clock's height, so both
  // lines are centred together.
  const double subH = sub_->isHidden() ? 0 : 6 + sub_->sizeHint().height() / z;
  const QSizeF clock(std::min(room.width(), hint.width() / z), std::min(room.height(), hint.height() / z + subH));
  const LandscapeGroup::Placed placed = group_.place(clock);
  clock_->setGeometry(px(QRectF(placed.clock.topLeft(), QSizeF(clock.width(), hint.height() / z))));
  if (!sub_->isHidden())
    sub_->setGeometry(px(QRectF(placed.clock.left(), placed.clock.top() + hint.height() / z + 6, clock.width(),
                                sub_->sizeHint().height() / z)));
  visual_->setGeometry(px(placed.visual));
  const QMargins insets = PhoneFrame::safeInsets(this);
  // With assistive technology active the controls stay opaque and usable, since they would
  // otherwise be out of reach until a touch.
  const bool always = QAccessible::isActive();
  if (trailing_) {
    const QSize t = trailing_->sizeHint();
    trailing_->setGeometry(static_cast<int>(group_.safe.left() * z),
                           static_cast<int>(std::max<double>(insets.top(), 8) * z), t.width(), t.height());
    // Opacity follows the eased progress, but usability follows the fade's target: a control takes
    // presses from the first frame of a fade in and none from the first frame of a fade out.
    fade(trailing_, always ? 1 : TimingCurve::easeInOut().at(shown_), always || open());
  }
  if (button_) {
    const QRectF box(group_.safe.right() - 96, group_.safe.bottom() - 96, 96, 96);
    button_->setGeometry(px(box));
    fade(button_, always ? 1 : TimingCurve::easeInOut().at(shown_), always || open());
  }
}

bool FocusLandscape::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::TouchBegin) {
    auto* w = qobject_cast<QWidget*>(watched);
    // One press may pass here several times as it travels up through parent widgets. That does no
    // harm, as touch then just restarts the hide timer.
    if (w && (w == this || isAncestorOf(w))) touch();
  }
  return false;  // the press still reaches what lies under it
}

void FocusLandscape::touch() {
  const bool instant = platform::ReducedMotion::current().animationsOff();
  // A touch while the controls are shown or fading in leaves that fade alone and only extends the
  // time. After a single touch they are full at about 250 ms, start to fade at 4000 and are gone
  // at about 4800.
  if (shownTo_ != 1) animate(1, instant ? 0 : kInMs);
  timers_ = &KitX::timers(this);
  if (hideTimer_) timers_->cancel(hideTimer_);
  hideTimer_ = timers_->start(std::chrono::milliseconds(kHideMs), [this] {
    hideTimer_ = 0;
    animate(0, platform::ReducedMotion::current().animationsOff() ? 0 : kOutMs);
  });
}

void FocusLandscape::animate(double to, int ms) {
  timers_ = &KitX::timers(this);
  if (frameTimer_) timers_->cancel(frameTimer_);
  frameTimer_ = 0;
  // Starts from the present value, so a touch halfway through a fade out turns around without a
  // jump: from 0.4 it goes to 1 over the full duration.
  shownFrom_ = shown_;
  shownTo_ = to;
  ms_ = ms;
  elapsed_ = 0;
  // A zero duration jumps to the end without a timer, which also keeps frame from dividing by
  // zero.
  if (ms == 0) {
    shown_ = to;
    place();
    return;
  }
  frameTimer_ = timers_->start(std::chrono::milliseconds(std::min(kFrameMs, ms)), [this] { frame(); });
}

// Advances one step and arms the next timer until the duration is used up. A fade of 250 ms takes
// fifteen steps of 16 and a last one of 10. Steps count planned time, so late timers stretch the
// fade instead of skipping parts of it.
void FocusLandscape::frame() {
  frameTimer_ = 0;
  elapsed_ = std::min(ms_, elapsed_ + std::min(kFrameMs, ms_ - elapsed_));
  // The last step takes the target itself, so no rounding error remains.
  shown_ = elapsed_ >= ms_ ? shownTo_ : shownFrom_ + (shownTo_ - shownFrom_) * elapsed_ / double(ms_);
  if (elapsed_ < ms_)
    frameTimer_ = timers_->start(std::chrono::milliseconds(std::min(kFrameMs, ms_ - elapsed_)), [this] { frame(); });
  place();
}

void FocusLandscape::awake() {
  const QWindow* window = this->window() ? this->window()->windowHandle() : nullptr;
  const bool active = !window || window->visibility() != QWindow::Minimized;
  const bool awake = active && FocusDark::inView() && isVisible();
  // awake_ starts empty, so the first call reports either value; after that the hook hears changes
  // only.
  if (awake_ == awake) return;
  awake_ = awake;
  stayAwakeHook()(awake);
}

void FocusLandscape::showEvent(QShowEvent* event) {
  KitWidget::showEvent(event);
  awake();
}

void FocusLandscape::hideEvent(QHideEvent* event) {
  KitWidget::hideEvent(event);
  awake();
}

void FocusLandscape::resizeEvent(QResizeEvent* event) {
  KitWidget::resizeEvent(event);
  // A new size changes the group and the clock's font, so place alone would not be enough.
  fill();
}

void FocusLandscape::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), ThemeX::c(this).background);
}

}  // namespace vamsu::app
