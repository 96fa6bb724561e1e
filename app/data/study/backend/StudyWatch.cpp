/*
 * Races the first load of the study against a 2 s timer, and whichever ends first completes the
 * future that firstLoad returned. After that two timers, each starting its successor when it
 * fires, ask StudyReads for changes and the storage for a backup. Their ids are kept so the
 * destructor can cancel whichever is pending.
 */
#include "app/data/study/backend/StudyWatch.h"

#include <chrono>

#include "app/core/Bound.h"
#include "app/data/AppError.h"
#include "app/data/study/VamsuStorage.h"
#include "app/data/study/backend/HeldStudy.h"
#include "app/data/study/backend/StudyReads.h"
#include "platform/time/Aligned.h"
#include "platform/time/Clock.h"
#include "platform/time/TimerSource.h"

namespace vamsu::app {

using namespace std::chrono_literals;

StudyWatch::StudyWatch(HeldStudy& held, StudyReads& reads, Clock& clock, TimerSource& timers)
    : held_(held), reads_(reads), clock_(clock), timers_(timers) {}

StudyWatch::~StudyWatch() {
  if (watchTimer_) timers_.cancel(watchTimer_);
  if (backupTimer_) timers_.cancel(backupTimer_);
}

Future<Done> StudyWatch::firstLoad() {
  Future<Done> opened;
  auto late = std::make_shared<bool>(false);
  const TimerId cap = timers_.start(2s, bound(this, [this, opened, late] {
    if (opened.isDone()) return;
    *late = true;
    // A read error that is already set says more than "still fetching", so it stays.
    if (!held_.readError()) held_.setReadError(errors::fetching());
    opened.complete(Done{});
  }));
  // Runs on success and failure alike, so the opening ends either way.
  reads_.load().listen(this, [this, opened, late, cap](const Done*, std::exception_ptr) {
    if (*late) {
      // While the fetching error stood, backupNow turned requests away, so a late load asks again
      // itself.
      backupNow();
    } else {
      timers_.cancel(cap);
    }
    opened.complete(Done{});
  });
  return opened;
}

// On every even second of the clock, so the watch wakes the process with
// the app's other timers rather than between them.
void StudyWatch::watch() {
  watchTimer_ = timers_.start(untilAligned(clock_.nowMillis(), 2s), bound(this, [this] {
    reads_.checkForChanges();
    watch();
  }));
}

void StudyWatch::startBackups() {
  backupNow();
  backupTimer_ = timers_.start(std::chrono::hours(6), bound(this, [this] { startBackups(); }));
}

void StudyWatch::backupNow() {
  if (held_.readError()) return;
  held_.storage().backup().listen([](const Done*, std::exception_ptr) {});
}

}  // namespace vamsu::app
