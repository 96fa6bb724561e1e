#pragma once

#include <QObject>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/time/Clock.h"
#include "platform/time/TimerSource.h"

namespace vamsu::app {

// The mailbox client's clockwork: the periodic round, the 3 s look for a
// new link while a code is open, the code's expiry and the end of a
// back-off, each on the injected timers. It keeps only its timers; what they
// follow is handed to `plan` after every change of it.
class PostbusSchedule : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::seconds kRoundLinked{30};
  static constexpr std::chrono::seconds kRoundIdle{120};
  static constexpr std::chrono::seconds kPoll{3};

  struct Plan {
    bool active = false;  // started, shown and able to talk
    bool lively = false;  // an assistant is linked, about to link, or not known to be absent
    bool polling = false;  // a code is open
    std::optional<std::int64_t> codeExpiry;
    std::optional<std::int64_t> waitUntil;  // a back-off running
  };

  PostbusSchedule(Clock& clock, TimerSource& timers);
  ~PostbusSchedule() override;

  void plan(const Plan& plan);
  void stop();

 signals:
  void roundDue();
  void pollDue();
  void codeExpired();

 private:
  void cancel(TimerId& timer);
  TimerId at(std::int64_t micros, std::function<void()> fire);
  void repeat(TimerId& timer, std::chrono::milliseconds every, std::function<void()> fire);

  Clock& clock_;
  TimerSource& timers_;
  TimerId roundTimer_ = 0, pollTimer_ = 0, expiryTimer_ = 0, waitTimer_ = 0;
  std::optional<std::chrono::seconds> roundEvery_;
  std::optional<std::int64_t> waitTimerAt_;
};

}  // namespace vamsu::app
