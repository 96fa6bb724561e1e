#include "app/data/store/lockbridge/LockBridge.h"

#include "app/core/RunModes.h"
#include "app/core/WaitList.h"
#include "app/data/lockmodel/Zuvezi.h"

// The mirror of the lock core's state: read one refresh at a time, replaced
// by every state a lock call answers, and the few fields that follow from
// it.
namespace vamsu::app {

LockBridge::LockBridge(Clock& clock, TimerSource& timers, Mirrored& mirrored, DndAccess* dnd)
    : clock_(clock), timers_(timers), mirrored_(mirrored), dnd_(dnd) {}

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
  emit stateTaken(state);
  if (lockInUse()) {
    if (state.active && state.start && state.start != signalledStart_) {
      signalledStart_ = state.start;
      Zuvezi::planSignals();
    }
    // This device's lock session replaces any session mirrored from
    // elsewhere.
    if (state.active) mirrored_.lockSessionRuns();
    if (dnd_ && !underTest()) dnd_->observe(state);
  }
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
        // What follows from a read (the study rows of finished sessions, the
        // plan, a length) belongs to the pass, so a caller that waits for
        // the refresh sees it done.
        WaitList waits;
        emit refreshRead(state.has_value(), &waits);
        return waits.settled();
      });
}

QMetaObject::Connection LockBridge::followTaken(QObject* receiver,
                                                std::function<void(const ZuveziState&)> taken) const {
  return connect(this, &LockBridge::stateTaken, receiver, std::move(taken));
}

QMetaObject::Connection LockBridge::followChanges(QObject* receiver, std::function<void()> changed) const {
  return connect(this, &LockBridge::lockChanged, receiver, std::move(changed));
}

QMetaObject::Connection LockBridge::followRefreshes(QObject* receiver,
                                                    std::function<void(bool, WaitList&)> read) const {
  return connect(this, &LockBridge::refreshRead, receiver,
                 [read = std::move(read)](bool stateRead, WaitList* waits) { read(stateRead, *waits); });
}

// ---- poll, lifecycle and the routine end -------------------------------------

namespace {

using namespace std::chrono_literals;

constexpr auto kPoll = 20s;
// A routine lock further ahead than this is left to the poll.
constexpr auto kRoutineHorizon = 24h;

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
  const std::optional<FocusSession> mirrored = mirrored_.mirroredSession();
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

// ---- do-not-disturb ----------------------------------------------------------------

Future<bool> LockBridge::checkDnd() { return dnd_ ? dnd_->check() : Future<bool>::ready(false); }

void LockBridge::dndLinkShown() {
  if (dnd_) dnd_->linkShown();
}

}  // namespace vamsu::app
