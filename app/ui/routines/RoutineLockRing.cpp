#include "app/ui/routines/RoutineLockRing.h"

#include <QPainter>

#include "app/l10n/AppLocalizations.h"
#include "app/ui/kit/KitAccess.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/paint/AppIcons.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {
namespace {

constexpr double kIcon = 26;
constexpr double kWidth = 160;

// The ring stands in a zoomed focus frame: its texts grow with it.
TextStyle zoomedBy(const QWidget* w, TextStyle style) { return style.withScale(style.scale * ThemeX::zoom(w)); }

}  // namespace

RoutineLockRing::RoutineLockRing(const RoutineLock& lock, Moment now, QWidget* parent) : KitWidget(parent) {
  title_ = new KitLabel(tr4("Op slot", "Locked", "Verrouillé", "Gesperrt"),
                        [](const QWidget* w) { return zoomedBy(w, ThemeX::ty(w).cardTitle()); }, 1, this);
  title_->setAlignment(Qt::AlignHCenter);
  until_ = new KitLabel(QString(), [](const QWidget* w) {
    return zoomedBy(w, ThemeX::ty(w).meta().withColor(ThemeX::c(w).textSoft));
  }, 1, this);
  until_->setAlignment(Qt::AlignHCenter);
  setLock(lock, now);
}

void RoutineLockRing::setLock(const RoutineLock& lock, Moment now) {
  // Without an end the line stays empty and keeps its place, so the ring's
  // centre does not move when an end comes or goes.
  until_->setText(lock.untilLabel(now).value_or(QString()));
  KitAccess::mark(this, KitAccess::Role::Image, lock.label(now));
  place();
  updateGeometry();
}

QSize RoutineLockRing::sizeHint() const {
  const double z = ThemeX::zoom(this);
  return {static_cast<int>(kWidth * z), static_cast<int>((kIcon + 6) * z + title_->sizeHint().height() + 2 * z +
                                                         until_->sizeHint().height())};
}

void RoutineLockRing::resizeEvent(QResizeEvent*) { place(); }

void RoutineLockRing::themeChanged() {
  // A zoom or a text scale changes the lines' heights where the ring may
  // keep its size: they are laid out again before the next frame, not only
  // when the ring is resized.
  place();
  KitWidget::themeChanged();
}

void RoutineLockRing::place() {
  const double z = ThemeX::zoom(this);
  const int y = static_cast<int>((kIcon + 6) * z);
  title_->setGeometry(0, y, width(), title_->sizeHint().height());
  until_->setGeometry(0, y + title_->sizeHint().height() + static_cast<int>(2 * z), width(),
                      until_->sizeHint().height());
}

void RoutineLockRing::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double z = ThemeX::zoom(this);
  p.translate((width() - kIcon * z) / 2, 0);
  p.scale(z, z);
  IconPainter{AppIcons::lock, ThemeX::c(this).accent}.paint(p, kIcon);
}

}  // namespace vamsu::app
