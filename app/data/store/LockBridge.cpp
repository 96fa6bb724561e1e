#include <memory>

#include "app/core/RunModes.h"
#include "app/data/lock/Zuvezi.h"
#include "app/data/store/AppStore.h"

// The mirror of the lock core's state: read one refresh at a time, replaced
// by every state a lock call answers, and the few store fields that follow
// from it.
namespace vamsu::app {
namespace {

// A countdown longer than this is set back to it while no session runs.
constexpr int kLongestCountdown = 775;

}  // namespace

QString AppStore::device() const {
  if (!lockInUse()) return deviceName_.value_or(QStringLiteral("mac"));
  if (ZuveziState::onMac()) return QStringLiteral("mac");
  if (ZuveziState::onPad()) return QStringLiteral("ipad");
  return QStringLiteral("iphone");
}

bool AppStore::tapSettingsHeld() const {
  if (lockState_ && lockState_->routineLock) return true;
  const auto s = focusSession();
  return s && s->mine && s->heldAt(focusNow());
}

void AppStore::setZuvezi(const std::optional<ZuveziState>& state) {
  if (state && !disposed_) applyZuvezi(*state);
}

void AppStore::applyZuvezi(const ZuveziState& state) {
  lockState_ = state;
  armRoutineEnd(state);
  watchOneOff(state);
  if (lockInUse()) {
    if (state.planBlock) setBlock(*state.planBlock);
    if (state.active && state.start && state.start != signalledStart_) {
      signalledStart_ = state.start;
      Zuvezi::planSignals();
    }
    // This device's lock session replaces any session mirrored from
    // elsewhere.
    if (state.active) mirrorSession_.reset();
    if (dnd_ && !underTest()) dnd_->observe(state);
  }
  watchTagSwitch(state);
  syncTicker();
  notifyFocus();
}

Future<Done> AppStore::refreshZuvezi() {
  if (underTest()) return done();
  if (refreshing_) {
    refreshAgain_ = true;
    return *refreshing_;
  }
  Future<Done> passes;
  refreshing_ = passes;
  auto run = std::make_shared<std::function<void()>>();
  *run = [this, alive = alive_, passes, weakRun = std::weak_ptr<std::function<void()>>(run)] {
    refreshAgain_ = false;
    refreshOnce().listen([this, alive, passes, again = weakRun.lock()](const Done*, std::exception_ptr) {
      // A failed pass ends like a finished one: the next request starts
      // afresh.
      if (!*alive) {
        passes.complete(Done{});
        return;
      }
      if (refreshAgain_ && again && !disposed_) {
        (*again)();
        return;
      }
      refreshing_.reset();
      passes.complete(Done{});
    });
  };
  passes.listen([run](const Done*, std::exception_ptr) {});
  (*run)();
  return passes;
}

Future<Done> AppStore::refreshOnce() {
  auto alive = alive_;
  return Zuvezi::state()
      .recover([](std::exception_ptr) { return Zuvezi::State(); })
      .then([this, alive](const Zuvezi::State& state) -> Future<Done> {
        if (!*alive) return done();
        if (state) {
          applyZuvezi(*state);
          if (lockInUse() && !lockState_->active && !lockState_->routineLock && lockState_->planHasEnd() &&
              lockState_->endMinutes > kLongestCountdown) {
            setFocusMode(true, kLongestCountdown);
          }
        }
        // The study upkeep, with the part that concerns a running session.
        return keepActivities().settled().then([this, alive](const Done&) {
          return *alive ? healFocusCourse().settled() : done();
        });
      })
      .then([this, alive](const Done&) { return *alive ? pushPlan().settled() : done(); })
      .then([this, alive](const Done&) -> Future<Done> {
        if (!*alive || !studyReady()) return done();
        return Zuvezi::sessions().then([this, alive](const std::vector<ZuveziSession>& sessions) -> Future<Done> {
          if (!*alive) return done();
          if (oneOffAt_ && !oneOffUsed_) {
            for (const ZuveziSession& s : sessions) {
              if (s.start >= *oneOffAt_) {
                oneOffUsed_ = true;
                writeOneOff();
                if (lockState_) watchOneOff(*lockState_);
                break;
              }
            }
          }
          return storeLockSessions(sessions);
        });
      });
}

}  // namespace vamsu::app
