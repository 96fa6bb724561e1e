#include "app/ui/kit/KitWidget.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <chrono>
#include <vector>

#include "app/ui/base/StoreScope.h"
#include "app/ui/theme/AppColors.h"

namespace vamsu::app {

KitColor role(QColor AppColors::*member) {
  return [member](const AppColors& c) { return c.*member; };
}

KitColor courseColor(int number) {
  return [number](const AppColors& c) { return c.course(number); };
}

KitColor fixedColor(const QColor& color) {
  return [color](const AppColors&) { return color; };
}

namespace KitX {

TimerSource& timers(const QWidget* context) {
  return StoreScope::timersOr(context);
}

}  // namespace KitX

bool KitWidget::event(QEvent* event) {
  // A widget moved into another tree may find another look or width there.
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange ||
      event->type() == KitX::wideChange()) {
    themeChanged();
  }
  return QWidget::event(event);
}

void KitWidget::themeChanged() {
  updateGeometry();
  update();
}

namespace {
constexpr int kFrameMs = 16;
}

KitAnimation::KitAnimation(QWidget* owner, int durationMs, double value, std::function<void()> changed)
    : owner_(owner), durationMs_(durationMs), value_(value), to_(value), changed_(std::move(changed)) {}

KitAnimation::~KitAnimation() { stop(); }

void KitAnimation::stop() {
  if (timer_ && timers_) timers_->cancel(timer_);
  timer_ = 0;
}

void KitAnimation::jumpTo(double value) {
  stop();
  value_ = to_ = value;
  changed_();
}

void KitAnimation::animateTo(double target) {
  if (target == to_) return;
  stop();
  from_ = value_;
  to_ = target;
  elapsedMs_ = 0;
  timers_ = &KitX::timers(owner_);
  timer_ = timers_->start(std::chrono::milliseconds(kFrameMs), [this] { frame(); });
}

void KitAnimation::frame() {
  timer_ = 0;
  elapsedMs_ = std::min(durationMs_, elapsedMs_ + kFrameMs);
  const double t = durationMs_ > 0 ? static_cast<double>(elapsedMs_) / durationMs_ : 1;
  value_ = from_ + (to_ - from_) * t;
  if (elapsedMs_ < durationMs_) {
    timer_ = timers_->start(std::chrono::milliseconds(kFrameMs), [this] { frame(); });
  } else {
    value_ = to_;
  }
  changed_();
}

}  // namespace vamsu::app
