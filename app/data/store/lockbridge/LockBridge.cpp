#include "app/data/store/lockbridge/LockBridge.h"

#include "app/core/Bound.h"
#include "app/core/RunModes.h"
#include "app/data/device/FileMemory.h"
#include "app/data/lockmodel/Zuvezi.h"
#include "platform/json/Json.h"

// The mirror of the lock core's state: read one refresh at a time, replaced
// by every state a lock call answers, and the few fields that follow from
// it.
namespace vamsu::app {

LockBridge::LockBridge(FileMemory& memory, Clock& clock, TimerSource& timers)
    : memory_(memory), clock_(clock), timers_(timers) {}

LockBridge::~LockBridge() { dispose(); }

void LockBridge::dispose() {
  for (TimerId* timer : {&routineEndTimer_, &pollTimer_}) {
    if (*timer) timers_.cancel(*timer);
    *timer = 0;
  }
  disposed_ = true;
}

void LockBridge::tell() {
  if (!disposed_) emit lockChanged();
}

Moment LockBridge::now() const { return momentOfMicros(clock_.nowMicros()); }

QString LockBridge::device() const {
  if (!lockInUse()) return deviceName_.value_or(QStringLiteral("mac"));
  if (ZuveziState::onMac()) return QStringLiteral("mac");
  if (ZuveziState::onPad()) return QStringLiteral("ipad");
  return QStringLiteral("iphone");
}

void LockBridge::setZuvezi(const std::optional<ZuveziState>& state) {
  if (state && !disposed_) applyZuvezi(*state);
}

void LockBridge::applyZuvezi(const ZuveziState& state) {
  lockState_ = state;
  armRoutineEnd(state);
  focus_->lockStateTaken(state);
  if (lockInUse()) {
    if (state.active && state.start && state.start != signalledStart_) {
      signalledStart_ = state.start;
      Zuvezi::planSignals();
    }
    // This device's lock session replaces any session mirrored from
    // elsewhere.
    if (state.active) focus_->lockSessionRuns();
    if (dnd_ && !underTest()) dnd_->observe(state);
  }
  watchTagSwitch(state);
  focus_->lockStateAdopted();
  tell();
}

Future<Done> LockBridge::refreshZuvezi() {
  if (underTest()) return done();
  if (refreshing_) {
    refreshAgain_ = true;
    return *refreshing_;
  }
  Future<Done> passes;
  refreshing_ = passes;
  refreshPass(passes);
  return passes;
}

Future<Done> LockBridge::stateKnown() {
  if (!underTest() && !lockState_) return refreshZuvezi();
  return done();
}

// One pass after another while requests came during the last; a failed
// pass ends like a finished one, and the next request starts afresh.
void LockBridge::refreshPass(Future<Done> passes) {
  refreshAgain_ = false;
  refreshOnce().listen(this, [this, passes](const Done*, std::exception_ptr) {
    if (refreshAgain_ && !disposed_) {
      refreshPass(passes);
      return;
    }
    refreshing_.reset();
    passes.complete(Done{});
  });
}

Future<Done> LockBridge::refreshOnce() {
  return Zuvezi::state()
      .recover([](std::exception_ptr) { return Zuvezi::State(); })
      .then(this, [this](const Zuvezi::State& state) {
        if (state) applyZuvezi(*state);
        return focus_->afterRefresh(state.has_value());
      });
}

// ---- poll, lifecycle and the routine end -------------------------------------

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

void LockBridge::startPoll() {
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

void LockBridge::appResumed() {
  if (underTest() || disposed_) return;
  if (dnd_) dnd_->resumed();
  refreshZuvezi();
}

void LockBridge::appHidden() {
  if (underTest() || disposed_) return;
  if (dnd_) dnd_->hidden();
}

void LockBridge::armRoutineEnd(const ZuveziState& state) {
  if (routineEndTimer_) timers_.cancel(routineEndTimer_);
  routineEndTimer_ = 0;
  if (!state.nfc || underTest() || !state.routineLock || !state.routineLock->until) return;
  const Duration ahead = between(now(), *state.routineLock->until);
  if (ahead <= Duration::zero() || ahead >= Duration(kRoutineHorizon)) return;
  const auto delay = std::chrono::ceil<std::chrono::milliseconds>(ahead) + 1s;
  routineEndTimer_ = timers_.start(delay, [this] {
    routineEndTimer_ = 0;
    if (!disposed_) refreshZuvezi();
  });
}

// ---- the state as the screens see it ------------------------------------------

std::optional<ZuveziState> LockBridge::zuvezi() const {
  if (lockState_ && (lockState_->active || lockState_->nfc)) return lockState_;
  const std::optional<FocusSession> mirrored = focus_->mirroredSession();
  if (!mirrored || mirrored->device != QStringLiteral("iphone")) return lockState_;
  // A phone's session reads as a running lock on a computer whose lock
  // core is not in use.
  const FocusSession& s = *mirrored;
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

void LockBridge::recall() {
  const auto isTrue = [](const std::optional<Json>& value) {
    return value && value->is_boolean() && value->get<bool>();
  };
  try {
    if (isTrue(memory_.read("zonderGeprobeerd"))) tagSwitchTried_ = true;
    if (isTrue(memory_.read("metTikpuntStraks"))) tagSwitchLater_ = true;
  } catch (...) {
  }
  // A state read before the flags were known is checked against them now.
  if (lockState_) watchTagSwitch(*lockState_);
}

void LockBridge::watchTagSwitch(const ZuveziState& state) {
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

Future<Done> LockBridge::applyTagSwitch() {
  if (!tagSwitchLater_ || tagSwitchBusy_ || focus_->tapSettingsHeld()) return done();
  tagSwitchBusy_ = true;
  Future<Done> out = Zuvezi::setAppTap(false).then(this, [this](const Zuvezi::State& state) -> Future<Done> {
    if (!state || state->withoutPoint) {
      // Tried again with a later state.
      tagSwitchBusy_ = false;
      return done();
    }
    tagSwitchLater_ = false;
    return written(memory_, "metTikpuntStraks", std::nullopt).then(this, [this, state](const Done&) {
      setZuvezi(state);
      tagSwitchBusy_ = false;
      return Done{};
    });
  });
  out.listen(this, [this](const Done*, std::exception_ptr failure) {
    if (failure) tagSwitchBusy_ = false;
  });
  return out;
}

bool LockBridge::tagSwitchOffer() const {
  if (!tagSwitchTried_ || !lockState_ || !lockState_->nfc) return false;
  const ZuveziState& s = *lockState_;
  if (!s.hasPoint || !s.withoutPoint || s.outNeedsPoint) return false;
  return !(parentCode_ && parentCode_->codeSet());
}

Future<Done> LockBridge::answerTagSwitch(bool accept) {
  tagSwitchTried_ = false;
  return written(memory_, "zonderGeprobeerd", std::nullopt)
      .then(this, [this, accept](const Done&) -> Future<Done> {
        if (!accept) return done();
        tagSwitchLater_ = true;
        return written(memory_, "metTikpuntStraks", Json(true)).then(this, [this](const Done&) {
          return applyTagSwitch();
        });
      })
      .then(this, [this](const Done&) {
        tell();
        return Done{};
      });
}

// ---- small lock settings ----------------------------------------------------------

Future<Done> LockBridge::setDnd(bool on) {
  if (focus_->tapSettingsHeld()) return done();
  return Zuvezi::setDnd(on).then(this, [this](const Zuvezi::State& state) {
    setZuvezi(state);
    return Done{};
  });
}

Future<bool> LockBridge::checkDnd() { return dnd_ ? dnd_->check() : Future<bool>::ready(false); }

void LockBridge::dndLinkShown() {
  if (dnd_) dnd_->linkShown();
}

}  // namespace vamsu::app
