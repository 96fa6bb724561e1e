#include <chrono>

#include "app/core/RunModes.h"
#include "app/data/device/FileMemory.h"
#include "app/data/lock/Zuvezi.h"
#include "app/data/store/AppStore.h"

// What keeps the lock-state mirror fresh besides a refresh on demand: the
// poll, the lifecycle, the end of a routine lock; the state as the screens
// see it; and the one switch to touching in with a touchpoint.
namespace vamsu::app {
namespace {

using namespace std::chrono_literals;

constexpr auto kPoll = 20s;
// A routine lock further ahead than this is left to the poll.
constexpr auto kRoutineHorizon = 24h;

Future<Done> written(FileMemory& memory, const std::string& key, std::optional<Json> value) {
  Future<Done> f;
  memory.write(key, std::move(value), [f] { f.complete(Done{}); });
  return f;
}

}  // namespace

// ---- poll, lifecycle and the routine end -------------------------------------

void AppStore::startPoll() {
  if (underTest() || disposed_) return;
  // On a whole second of the clock, where the one-second ticker of a
  // running session wakes the app anyway.
  std::int64_t intoSecond = clock_.nowMillis() % 1000;
  if (intoSecond < 0) intoSecond += 1000;
  const std::chrono::milliseconds delay = std::chrono::milliseconds(kPoll) - std::chrono::milliseconds(intoSecond);
  pollTimer_ = timers_.start(delay, [this] {
    pollTimer_ = 0;
    if (disposed_) return;
    startPoll();
    refreshZuvezi();
  });
}

void AppStore::appResumed() {
  if (underTest() || disposed_) return;
  if (dnd_) dnd_->resumed();
  refreshZuvezi();
}

void AppStore::appHidden() {
  if (underTest() || disposed_) return;
  if (dnd_) dnd_->hidden();
}

void AppStore::armRoutineEnd(const ZuveziState& state) {
  if (routineEndTimer_) timers_.cancel(routineEndTimer_);
  routineEndTimer_ = 0;
  if (!state.nfc || underTest() || !state.routineLock || !state.routineLock->until) return;
  const Duration ahead = between(focusNow(), *state.routineLock->until);
  if (ahead <= Duration::zero() || ahead >= Duration(kRoutineHorizon)) return;
  const auto delay = std::chrono::ceil<std::chrono::milliseconds>(ahead) + 1s;
  routineEndTimer_ = timers_.start(delay, [this] {
    routineEndTimer_ = 0;
    if (!disposed_) refreshZuvezi();
  });
}

// ---- the state as the screens see it ------------------------------------------

std::optional<ZuveziState> AppStore::zuvezi() const {
  if (lockState_ && (lockState_->active || lockState_->nfc)) return lockState_;
  if (!mirrorSession_ || mirrorSession_->device != QStringLiteral("iphone")) return lockState_;
  // A phone's session reads as a running lock on a computer whose lock
  // core is not in use.
  const FocusSession& s = *mirrorSession_;
  ZuveziState z;
  z.permission = QStringLiteral("ja");
  z.active = true;
  z.block = static_cast<int>(s.block);
  z.pause = static_cast<int>(s.pause);
  z.start = s.start;
  z.courseId = s.courseId;
  z.course = s.courseName;
  z.taskId = s.taskId;
  z.task = s.taskName;
  z.sessionId = s.id;
  z.locked = s.slot;
  z.hasPoint = true;
  z.islandTimer = true;
  z.dndAvailable = true;
  z.fixed = true;
  z.planFixed = false;
  z.endMinutes = 0;
  z.endKind.reset();
  z.onLock.reset();
  return z;
}

// ---- the touchpoint switch -----------------------------------------------------

void AppStore::watchTagSwitch(const ZuveziState& state) {
  if (!state.nfc || underTest()) return;
  if (!state.withoutPoint || state.outNeedsPoint) {
    if (tagSwitchTried_) {
      tagSwitchTried_ = false;
      memory_.write("zonderGeprobeerd", std::nullopt);
    }
    if (tagSwitchLater_) {
      tagSwitchLater_ = false;
      memory_.write("metTikpuntStraks", std::nullopt);
    }
    return;
  }
  if (!state.hasPoint && !tagSwitchTried_) {
    tagSwitchTried_ = true;
    memory_.write("zonderGeprobeerd", Json(true));
  }
  if (tagSwitchLater_) applyTagSwitch();
}

Future<Done> AppStore::applyTagSwitch() {
  if (!tagSwitchLater_ || tagSwitchBusy_ || tapSettingsHeld()) return done();
  tagSwitchBusy_ = true;
  auto alive = alive_;
  Future<Done> out = Zuvezi::setAppTap(false).then([this, alive](const Zuvezi::State& state) -> Future<Done> {
    if (!*alive) return done();
    if (!state || state->withoutPoint) {
      // Tried again with a later state.
      tagSwitchBusy_ = false;
      return done();
    }
    tagSwitchLater_ = false;
    return written(memory_, "metTikpuntStraks", std::nullopt).then([this, alive, state](const Done&) {
      if (!*alive) return Done{};
      setZuvezi(state);
      tagSwitchBusy_ = false;
      return Done{};
    });
  });
  out.listen([this, alive](const Done*, std::exception_ptr failure) {
    if (failure && *alive) tagSwitchBusy_ = false;
  });
  return out;
}

bool AppStore::tagSwitchOffer() const {
  if (!tagSwitchTried_ || !lockState_ || !lockState_->nfc) return false;
  const ZuveziState& s = *lockState_;
  if (!s.hasPoint || !s.withoutPoint || s.outNeedsPoint) return false;
  return !(parentCode_ && parentCode_->codeSet());
}

Future<Done> AppStore::answerTagSwitch(bool accept) {
  auto alive = alive_;
  tagSwitchTried_ = false;
  return written(memory_, "zonderGeprobeerd", std::nullopt)
      .then([this, alive, accept](const Done&) -> Future<Done> {
        if (!*alive || !accept) return done();
        tagSwitchLater_ = true;
        return written(memory_, "metTikpuntStraks", Json(true)).then([this, alive](const Done&) {
          return *alive ? applyTagSwitch() : done();
        });
      })
      .then([this, alive](const Done&) {
        if (*alive) notifyFocus();
        return Done{};
      });
}

// ---- small lock settings ----------------------------------------------------------

Future<Done> AppStore::setDnd(bool on) {
  if (tapSettingsHeld()) return done();
  return Zuvezi::setDnd(on).then([this, alive = alive_](const Zuvezi::State& state) {
    if (*alive) setZuvezi(state);
    return Done{};
  });
}

Future<Done> AppStore::tableSeen() {
  if (!lockInUse()) return done();
  return Zuvezi::tableSeen().then([this, alive = alive_](const Zuvezi::State& state) {
    if (*alive) setZuvezi(state);
    return Done{};
  });
}

}  // namespace vamsu::app
