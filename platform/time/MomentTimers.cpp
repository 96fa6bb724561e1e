#include "platform/time/MomentTimers.h"

#include <QSocketNotifier>

#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>

#include "platform/time/FloorDiv.h"

namespace vamsu {
namespace {

// Each timer is a timerfd armed at an absolute moment: on CLOCK_REALTIME the
// kernel fires it when the clock reaches or is set past the moment, and a
// suspend does not delay it, which a QTimer (CLOCK_MONOTONIC) does not do.
class KernelMomentTimers final : public MomentTimers {
 public:
  ~KernelMomentTimers() override {
    // Left to the end of the process: the event loop may already be gone.
    for (auto& [id, timer] : timers_) {
      (void)timer.notifier.release();
      close(timer.fd);
    }
  }

  TimerId at(KernelClock clock, std::int64_t micros, std::function<void()> fire) override {
    const int fd = timerfd_create(clock == KernelClock::boottime ? CLOCK_BOOTTIME : CLOCK_REALTIME,
                                  TFD_NONBLOCK | TFD_CLOEXEC);
    const TimerId id = ++last_;
    if (fd < 0) {
      // Without a kernel timer the moment still comes; the event loop keeps
      // it as well as it can.
      fallback(id, clock, micros, std::move(fire));
      return id;
    }
    itimerspec spec{};
    // A moment at or before the epoch of the clock would disarm the timer.
    const std::int64_t at = std::max<std::int64_t>(micros, 1);
    spec.it_value.tv_sec = static_cast<time_t>(floorDiv(at, 1'000'000));
    spec.it_value.tv_nsec = static_cast<long>((at - floorDiv(at, 1'000'000) * 1'000'000) * 1000);
    if (timerfd_settime(fd, TFD_TIMER_ABSTIME, &spec, nullptr) != 0) {
      close(fd);
      fallback(id, clock, micros, std::move(fire));
      return id;
    }
    auto notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(), [this, id] { expired(id); });
    timers_.emplace(id, Timer{fd, std::move(notifier), std::move(fire)});
    return id;
  }

  void cancel(TimerId id) override {
    const auto it = timers_.find(id);
    if (it != timers_.end()) {
      it->second.notifier->setEnabled(false);
      it->second.notifier.release()->deleteLater();
      close(it->second.fd);
      timers_.erase(it);
      return;
    }
    if (const auto f = fallbacks_.find(id); f != fallbacks_.end()) {
      TimerSource::system().cancel(f->second);
      fallbacks_.erase(f);
    }
  }

 private:
  struct Timer {
    int fd = -1;
    std::unique_ptr<QSocketNotifier> notifier;
    std::function<void()> fire;
  };

  void expired(TimerId id) {
    const auto it = timers_.find(id);
    if (it == timers_.end()) return;
    std::uint64_t count = 0;
    if (read(it->second.fd, &count, sizeof count) != sizeof count) return;  // not yet: a spurious wake
    std::function<void()> fire = std::move(it->second.fire);
    cancel(id);
    fire();
  }

  void fallback(TimerId id, KernelClock clock, std::int64_t micros, std::function<void()> fire) {
    timespec now{};
    clock_gettime(clock == KernelClock::boottime ? CLOCK_BOOTTIME : CLOCK_REALTIME, &now);
    const std::int64_t nowMicros = static_cast<std::int64_t>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
    const auto delay = std::chrono::milliseconds(std::max<std::int64_t>(0, (micros - nowMicros + 999) / 1000));
    fallbacks_[id] = TimerSource::system().start(delay, [this, id, fire = std::move(fire)] {
      fallbacks_.erase(id);
      fire();
    });
  }

  TimerId last_ = 0;
  std::map<TimerId, Timer> timers_;
  std::map<TimerId, TimerId> fallbacks_;
};

}  // namespace

MomentTimers& MomentTimers::system() {
  static KernelMomentTimers timers;
  return timers;
}

}  // namespace vamsu
