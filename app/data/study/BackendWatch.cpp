#include <chrono>

#include "app/core/Bound.h"
#include "app/data/AppError.h"
#include "app/data/study/LocalBackend.h"
#include "platform/time/Aligned.h"
#include "platform/time/Clock.h"
#include "platform/time/TimerSource.h"

// Opening: the first load with its 2 s cap, then the 2 s watch of the file
// and the backups at start and every 6 hours.
namespace vamsu::app {

using namespace std::chrono_literals;

Future<std::shared_ptr<LocalBackend>> LocalBackend::open(BackendServices services) {
  return openStorage(services).then([services](const std::shared_ptr<VamsuStorage>& storage) {
    auto backend = std::make_shared<LocalBackend>(services, storage);
    return backend->firstLoad().then([backend](const Done&) {
      backend->watch();
      backend->startBackups();
      return backend;
    });
  });
}

Future<Done> LocalBackend::firstLoad() {
  Future<Done> opened;
  auto late = std::make_shared<bool>(false);
  const TimerId cap = services_.timers->start(2s, bound(this, [this, opened, late] {
    if (opened.isDone()) return;
    *late = true;
    if (!readError_) setReadError(errors::fetching());
    opened.complete(Done{});
  }));
  load().listen(this, [this, opened, late, cap](const Done*, std::exception_ptr) {
    if (*late) {
      backupNow();
    } else {
      services_.timers->cancel(cap);
    }
    opened.complete(Done{});
  });
  return opened;
}

// On every even second of the clock, so the watch wakes the process with
// the app's other timers rather than between them.
void LocalBackend::watch() {
  watchTimer_ = services_.timers->start(untilAligned(services_.clock->nowMillis(), 2s), bound(this, [this] {
    checkForChanges();
    watch();
  }));
}

void LocalBackend::startBackups() {
  backupNow();
  backupTimer_ = services_.timers->start(std::chrono::hours(6), bound(this, [this] { startBackups(); }));
}

void LocalBackend::backupNow() {
  if (readError_) return;
  storage_->backup().listen([](const Done*, std::exception_ptr) {});
}

}  // namespace vamsu::app
