/*
 * Crossfades a widget to its new look by painting a picture of the old one over it with falling
 * opacity. start() keeps the picture and the time, then each frame() works out the opacity from
 * the clock and arms the next single timer, until finish() drops the picture and hides.
 */
#include "app/ui/theme/LookFade.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

namespace vamsu::app {

LookFade::LookFade(QWidget* over, Clock& clock, TimerSource& timers)
    : QWidget(over), over_(over), clock_(clock), timers_(timers) {
  setObjectName(QStringLiteral("lookFade"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  hide();
  // A child does not follow its parent's size by itself, so the filter hears of resizes.
  over->installEventFilter(this);
}

LookFade::~LookFade() {
  if (timer_) timers_.cancel(timer_);
}

void LookFade::start(const QPixmap& before) {
  if (!over_) return;
  before_ = before;
  startMicros_ = clock_.nowMicros();
  opacity_ = 1;
  setGeometry(over_->rect());
  show();
  raise();
  update();
  if (timer_) timers_.cancel(timer_);
  timer_ = timers_.start(kFrame, [this] { frame(); });
}

void LookFade::frame() {
  // The timer has just fired, so its id is spent; clearing it keeps finish() from cancelling it.
  timer_ = 0;
  const std::int64_t elapsed = clock_.nowMicros() - startMicros_;
  const std::int64_t duration = std::chrono::microseconds(kDuration).count();
  // A clock set back mid-fade ends it rather than holding the old look.
  if (elapsed < 0 || elapsed >= duration) {
    finish();
    return;
  }
  // Linear in time: 50 ms into 200 ms leaves 0.75.
  opacity_ = 1 - static_cast<double>(elapsed) / static_cast<double>(duration);
  update();
  // The last frame falls on the end, not up to a frame after it.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(
      std::chrono::microseconds(duration - elapsed));
  // With 4.5 ms left this waits 5 ms, not 16.
  timer_ = timers_.start(std::min<std::chrono::milliseconds>(kFrame, left), [this] { frame(); });
}

void LookFade::finish() {
  if (timer_) timers_.cancel(timer_);
  timer_ = 0;
  opacity_ = 0;
  before_ = QPixmap();
  hide();
}

void LookFade::paintEvent(QPaintEvent*) {
  if (before_.isNull() || opacity_ <= 0) return;
  QPainter painter(this);
  painter.setOpacity(opacity_);
  painter.drawPixmap(0, 0, before_);
}

bool LookFade::eventFilter(QObject* watched, QEvent* event) {
  if (watched == over_ && event->type() == QEvent::Resize && isVisible()) setGeometry(over_->rect());
  return QWidget::eventFilter(watched, event);
}

}  // namespace vamsu::app
