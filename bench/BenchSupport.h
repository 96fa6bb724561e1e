#pragma once

// What the benchmarks share: timers that never fire, waiting for an answer
// as the app's event loop would, a stopwatch in milliseconds and the
// services of a study folder opened on this device.

#include <QCoreApplication>
#include <QEvent>
#include <QString>

#include <chrono>
#include <functional>

#include "app/core/Future.h"
#include "app/data/study/FileStorage.h"
#include "app/data/study/StorageChoice.h"
#include "platform/files/FileSystem.h"
#include "platform/time/Clock.h"
#include "platform/time/TimerSource.h"

namespace vamsu::bench {

// Timers that are taken and never fire: the watch, the backups and the
// store's gathering stay out of what is measured.
class StillTimers final : public TimerSource {
 public:
  TimerId start(std::chrono::milliseconds, std::function<void()>) override { return ++last_; }
  void cancel(TimerId) override {}

 private:
  TimerId last_ = 0;
};

// Runs the deletions the last pass of events posted, as the app's event
// loop would right away: left for the next pass, they and whatever they
// hold would be freed in the middle of some later measurement.
inline void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

template <typename T>
void finish(const app::Future<T>& f) {
  while (!f.isDone()) QCoreApplication::processEvents();
  settle();
}

using Ticks = std::chrono::steady_clock;
inline double msSince(Ticks::time_point t) {
  return std::chrono::duration<double, std::milli>(Ticks::now() - t).count();
}

// A study folder on this device, without the cloud folder.
inline app::BackendServices localServices(const QString& folder, TimerSource& timers,
                                          Clock& clock = Clock::system()) {
  app::BackendServices s;
  s.files = &FileSystem::real();
  s.clock = &clock;
  s.timers = &timers;
  s.nudge = &app::DownloadNudge::processWide();
  s.dataFolder = folder;
  s.support = folder;
  s.cloudAllowed = false;
  return s;
}

}  // namespace vamsu::bench
