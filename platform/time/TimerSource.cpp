/*
 * Runs each one-shot timer on its own heap QTimer, held in a map by id from start until it fires
 * or is cancelled.
 */
#include "platform/time/TimerSource.h"

#include <QTimer>

#include <map>

namespace vamsu {
namespace {

class QtTimerSource final : public TimerSource {
 public:
  TimerId start(std::chrono::milliseconds delay, std::function<void()> fire) override {
    const TimerId id = ++last_;
    auto* timer = new QTimer();
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, timer, [this, id, fire = std::move(fire)] {
      // The entry goes before fire() runs, so a callback that cancels its own id finds nothing,
      // and deleteLater keeps the QTimer alive while its signal is still being delivered.
      if (auto it = timers_.find(id); it != timers_.end()) {
        it->second->deleteLater();
        timers_.erase(it);
      }
      fire();
    });
    timers_[id] = timer;
    timer->start(delay);
    return id;
  }

  void cancel(TimerId id) override {
    if (auto it = timers_.find(id); it != timers_.end()) {
      it->second->stop();
      it->second->deleteLater();
      timers_.erase(it);
    }
  }

 private:
  TimerId last_ = 0;
  std::map<TimerId, QTimer*> timers_;
};

}  // namespace

TimerSource& TimerSource::system() {
  static QtTimerSource source;
  return source;
}

}  // namespace vamsu
