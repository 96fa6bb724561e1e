/*
 * Draws a turning arc from a clock that runs while the widget is shown. Showing starts a timer,
 * each frame advances the clock and starts the next timer, and hiding or destroying cancels the
 * pending one.
 */
#include "app/ui/kit/ProgressRing.h"

#include <QPainter>
#include <QPen>

#include <cmath>

#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {

ProgressRing::ProgressRing(TimerSource& timers, QWidget* parent) : QWidget(parent), timers_(timers) {
  setFixedSize(kSize, kSize);
}

ProgressRing::~ProgressRing() { stop(); }

void ProgressRing::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!timer_) timer_ = timers_.start(std::chrono::milliseconds(kFrameMs), [this] { frame(); });
}

void ProgressRing::hideEvent(QHideEvent* event) {
  stop();
  QWidget::hideEvent(event);
}

void ProgressRing::stop() {
  if (timer_) timers_.cancel(timer_);
  timer_ = 0;
}

void ProgressRing::frame() {
  // Four cycles, 5332 ms, hold exactly three steady turns of 1777.3 ms, so the wrap keeps that
  // turn in step.
  elapsedMs_ = (elapsedMs_ + kFrameMs) % (kCycleMs * 4);
  timer_ = timers_.start(std::chrono::milliseconds(kFrameMs), [this] { frame(); });
  update();
}

void ProgressRing::paintEvent(QPaintEvent*) {
  // The arc grows in the first half of a cycle and shrinks from its tail in
  // the second, while the whole ring keeps turning.
  const double cycle = static_cast<double>(elapsedMs_ % kCycleMs) / kCycleMs;
  const double ease = (1 - std::cos(M_PI * (cycle < 0.5 ? cycle * 2 : (cycle - 0.5) * 2))) / 2;
  // In degrees, from 10 to 270 and back: a quarter into the cycle ease is 0.5 and the sweep 140.
  const double sweep = 10 + 260 * (cycle < 0.5 ? ease : 1 - ease);
  const double turn = 360.0 * elapsedMs_ / (kCycleMs * 4.0 / 3.0) + (cycle < 0.5 ? 0 : 260 * ease);

  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(ThemeX::c(this).button, kStroke);
  pen.setCapStyle(Qt::SquareCap);
  painter.setPen(pen);
  const QRectF box = QRectF(rect()).adjusted(kStroke / 2, kStroke / 2, -kStroke / 2, -kStroke / 2);
  // Qt counts sixteenths of a degree counter-clockwise from three o'clock, so 90 is the top and a
  // negative span runs clockwise.
  painter.drawArc(box, static_cast<int>(std::lround((90 - turn) * 16)),
                  static_cast<int>(std::lround(-sweep * 16)));
}

}  // namespace vamsu::app
