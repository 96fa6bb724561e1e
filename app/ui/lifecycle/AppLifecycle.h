#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <chrono>

#include "platform/time/Clock.h"
#include "platform/time/TimerSource.h"
#include "platform/wake/SleepClock.h"

namespace vamsu::app {

// The app's lifecycle as the root needs it: resumed (the application
// became active, or the machine woke from sleep), shown (the window became
// visible) and hidden (the window was hidden or minimised). Un-hiding thus
// usually gives shown and then resumed.
class AppLifecycle : public QObject {
  Q_OBJECT

 public:
  // How often the sleep clock is read: on the clock's multiples of five
  // seconds, where the app's other repeating timers fall too.
  static constexpr std::chrono::seconds kSleepPoll{5};
  // Growth of the sleep time that counts as a wake; the two kernel clocks
  // otherwise move together.
  static constexpr std::chrono::seconds kSleepThreshold{1};

  AppLifecycle(QWidget* watched, const SleepClock& sleep, const Clock& clock, TimerSource& timers,
               QObject* parent = nullptr);
  ~AppLifecycle() override;

  // Stops every signal; nothing fires afterwards.
  void dispose();

  // The window can be seen now (shown and not minimised).
  bool visible() const { return visible_; }
  // The root's lifecycle, for screens that wait until the app is seen;
  // none outside a root.
  static AppLifecycle* current();

 signals:
  void resumed();
  void shown();
  void hidden();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void armPoll();
  void pollSleep();
  void setVisible(bool visible);

  QPointer<QWidget> window_;
  const SleepClock& sleep_;
  const Clock& clock_;
  TimerSource& timers_;
  TimerId pollTimer_ = 0;
  std::chrono::nanoseconds lastAsleep_{0};
  bool visible_ = false;
  bool disposed_ = false;
};

}  // namespace vamsu::app
