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
}

RoutineLockRing::RoutineLockRing(const RoutineLock& lock, Moment now, QWidget* parent) : KitWidget(parent) {
  title_ = new KitLabel(tr4("Op slot", "Locked", "Verrouillé", "Gesperrt"),
                        [](const QWidget* w) { return ThemeX::ty(w).firstTitle(); }, 1, this);
  title_->setAlignment(Qt::AlignHCenter);
  until_ = new KitLabel(QString(), [](const QWidget* w) {
    return ThemeX::ty(w).body().withColor(ThemeX::c(w).textSoft);
  }, 1, this);
  until_->setAlignment(Qt::AlignHCenter);
  setLock(lock, now);
}

void RoutineLockRing::setLock(const RoutineLock& lock, Moment now) {
  const auto text = lock.untilLabel(now);
  until_->setText(text.value_or(QString()));
  until_->setVisible(text.has_value());
  KitAccess::mark(this, KitAccess::Role::Image, lock.label(now));
  updateGeometry();
}

QSize RoutineLockRing::sizeHint() const {
  const double z = ThemeX::zoom(this);
  int h = int((kIcon + 6) * z) + title_->sizeHint().height();
  if (until_->isVisibleTo(this)) h += int(2 * z) + until_->sizeHint().height();
  return {std::max(title_->sizeHint().width(), until_->sizeHint().width()), h};
}

void RoutineLockRing::resizeEvent(QResizeEvent*) {
  const double z = ThemeX::zoom(this);
  const int y = int((kIcon + 6) * z);
  title_->setGeometry(0, y, width(), title_->sizeHint().height());
  until_->setGeometry(0, y + title_->sizeHint().height() + int(2 * z), width(), until_->sizeHint().height());
}

void RoutineLockRing::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double z = ThemeX::zoom(this);
  p.translate((width() - kIcon * z) / 2, 0);
  IconPainter{AppIcons::lock, ThemeX::c(this).accent}.paint(p, kIcon * z);
}

}  // namespace vamsu::app
