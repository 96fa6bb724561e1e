/*
 * Turns application state changes, a polled sleep clock and the window's own events into the
 * signals resumed, shown and hidden. The constructor reads the starting visibility without a
 * signal, so listeners hear only later changes. The poll timer is armed again after each reading
 * until dispose cancels it.
 */
#include "app/ui/lifecycle/AppLifecycle.h"

#include <QEvent>
#include <QGuiApplication>

#include "platform/time/Aligned.h"

namespace vamsu::app {

namespace {
// The newest root's; only touched on the UI thread.
AppLifecycle* currentLife = nullptr;
}  // namespace

AppLifecycle* AppLifecycle::current() { return currentLife; }

AppLifecycle::AppLifecycle(QWidget* watched, const SleepClock& sleep, const Clock& clock, TimerSource& timers,
                           QObject* parent)
    : QObject(parent),
      window_(watched ? watched->window() : nullptr),
      sleep_(sleep),
      clock_(clock),
      timers_(timers) {
  connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive) emit resumed();
  });
  if (window_) {
    visible_ = window_->isVisible() && !window_->isMinimized();
    window_->installEventFilter(this);
  }
  lastAsleep_ = sleep_.asleep();
  armPoll();
  currentLife = this;
}

void AppLifecycle::armPoll() {
  pollTimer_ = timers_.start(untilAligned(clock_.nowMillis(), kSleepPoll), [this] { pollSleep(); });
}

AppLifecycle::~AppLifecycle() { dispose(); }

void AppLifecycle::dispose() {
  if (disposed_) return;
  disposed_ = true;
  // A newer instance may have taken the place already, and must keep it when an older one goes.
  if (currentLife == this) currentLife = nullptr;
  timers_.cancel(pollTimer_);
  disconnect(qGuiApp, nullptr, this, nullptr);
  if (window_) window_->removeEventFilter(this);
}

void AppLifecycle::pollSleep() {
  const std::chrono::nanoseconds now = sleep_.asleep();
  // With 40 s slept at the last reading and 43 s now, the growth of 3 s reaches the threshold and
  // counts as a wake.
  const bool woke = now - lastAsleep_ >= kSleepThreshold;
  lastAsleep_ = now;
  // Armed before the signal, so that a listener calling dispose cancels this new timer too.
  armPoll();
  if (woke) emit resumed();
}

void AppLifecycle::setVisible(bool visible) {
  // Several window events can report the same state, for example a show and a state change; only a
  // real change gives a signal.
  if (visible == visible_) return;
  visible_ = visible;
  if (visible) {
    emit shown();
  } else {
    emit hidden();
  }
}

bool AppLifecycle::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_) {
    switch (event->type()) {
      case QEvent::Show:
        setVisible(!window_->isMinimized());
        break;
      case QEvent::Hide:
        setVisible(false);
        break;
      case QEvent::WindowStateChange:
        setVisible(window_->isVisible() && !window_->isMinimized());
        break;
      default:
        break;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace vamsu::app
