#include <limits>

#include "app/core/RunModes.h"
#include "app/data/device/FileMemory.h"
#include "app/data/focusmodel/FocusRules.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/focus/BlockSignal.h"
#include "platform/json/Json.h"
#include "platform/time/Aligned.h"

// The one-second watch over the running sessions: the 24 h cap, absence,
// the end of a block or pause, the heartbeat, and the end of a lock.
namespace vamsu::app {

// ---- the ticker ------------------------------------------------------------

void FocusControl::syncTicker() {
  const bool wanted = !disposed_ && focusSession().has_value();
  if (wanted && !ticker_) {
    armTicker();
  } else if (!wanted && ticker_) {
    timers_.cancel(ticker_);
    ticker_ = 0;
  }
}

// Ticks fall on whole seconds of the clock, where the app's other
// repeating timers fall too, so they wake the process together.
void FocusControl::armTicker() {
  ticker_ = timers_.start(untilAligned(clock_.nowMillis(), std::chrono::seconds(1)), [this] {
    ticker_ = 0;
    focusCheck();
    syncTicker();
  });
}

void FocusControl::focusCheck() {
  if (disposed_) return;
  checkOwn();
  checkZuveziEnd();
  checkMirror();
  ++tick_;
  emit tickChanged();
}

// ---- the own session -------------------------------------------------------

void FocusControl::checkOwn() {
  if (!ownSession_ || disposed_) return;
  const FocusSession s = *ownSession_;
  const Moment now = focusNow();
  if (wasAway(s, now)) return;
  const Moment cap = s.capStop();
  if (now < cap) {
    const FocusPhase phase = s.phaseAt(now);
    const std::pair<std::int64_t, bool> current{phase.index, phase.isFocus};
    const auto previous = lastPhase_;
    lastPhase_ = current;
    if (previous && *previous != current) {
      BlockSignal::finished();
      signalNext();
      notifyFocus();
    }
    return;
  }
  if (takenOver(s)) {
    dropOwn();
    return;
  }
  endOwn(cap);
  capped_ = true;
  if (cappedTimer_) timers_.cancel(cappedTimer_);
  cappedTimer_ = timers_.start(kCappedFor, [this] {
    cappedTimer_ = 0;
    capped_ = false;
    notifyFocus();
  });
  BlockSignal::finished();
}

bool FocusControl::awayLimitApplies() const { return lock_.device() == QStringLiteral("mac") && !lock_.lockInUse(); }

std::optional<Moment> FocusControl::ownFocusBeat() const {
  if (ownSession_ && awayLimitApplies()) return beat_;
  return std::nullopt;
}

bool FocusControl::wasAway(const FocusSession& session, Moment now) {
  if (!awayLimitApplies()) return false;
  if (beat_ && between(*beat_, now) > Duration(kAwayLimit)) {
    // The app was not running or the computer slept: the session ends
    // where it was last seen.
    const Moment from = session.partStart.value_or(session.start);
    const Moment end = std::clamp(*beat_, from, std::max(from, session.capStop()));
    endOwn(end, true);
    return true;
  }
  beat_ = now;
  if (beatWritten_ && std::chrono::abs(between(*beatWritten_, now)) < Duration(std::chrono::seconds(60))) {
    return false;
  }
  beatWritten_ = now;
  memory_.write("hartslag", Json{{"id", session.id.toStdString()}, {"op", microsOf(now) / 1000}});
  return false;
}

// The switch-notice hook has nothing to schedule on this platform: the
// executable sounds the end of a block when it is told ("klaar").
void FocusControl::signalNext() {}

void FocusControl::saveOwn() {
  std::optional<Json> value;
  if (ownSession_) value = ownSession_->toJson();
  const bool clearBeat = !ownSession_ && (beat_ || beatWritten_);
  if (clearBeat) {
    beat_.reset();
    beatWritten_.reset();
  }
  onBlocks([this, value, clearBeat] {
    memory_.write("sessie", value);
    if (clearBeat) memory_.write("hartslag", std::nullopt);
    return done();
  });
}

Future<Done> FocusControl::onBlocks(std::function<Future<Done>()> step) {
  blockChain_ = blockChain_.then(this, [step = std::move(step)](const Done&) { return step(); })
                    .recover([](std::exception_ptr) { return Done{}; });
  return blockChain_;
}

// ---- other sessions and the lock -------------------------------------------

bool FocusControl::focusAsleep(const FocusSession& session, Moment at) {
  return session.device == QStringLiteral("mac") && session.beat &&
         between(*session.beat, at) > Duration(kAwayLimit);
}

bool FocusControl::endedInStudy(const FocusSession& session) const {
  const Moment from = session.partStart.value_or(session.start);
  const Moment after = later(from, std::chrono::seconds(20));
  for (const StudySession& row : *study_.studySessions()) {
    if (row.sessionId != session.id) continue;
    if (row.source && *row.source != session.device) continue;
    if (row.endedMs && momentOfMicros(*row.endedMs * 1000) > after) return true;
  }
  return false;
}

bool FocusControl::takenOver(const FocusSession& session) const {
  for (const StudySession& row : *study_.studySessions()) {
    if (row.sessionId == session.id && row.source && *row.source != session.device) return true;
  }
  return false;
}

void FocusControl::checkMirror() {
  if (!mirrorSession_) return;
  const Moment now = focusNow();
  const FocusSession& m = *mirrorSession_;
  const bool ended = m.stopAt ? *m.stopAt <= now : (endedInStudy(m) || focusAsleep(m, now));
  if (!ended) return;
  mirrorSession_.reset();
  syncTicker();
  notifyFocus();
}

void FocusControl::checkZuveziEnd() {
  if (!lock_.lockState() || !lock_.lockState()->active) return;
  const Moment now = focusNow();
  for (const auto& moment : {lock_.lockState()->releaseAt, lock_.lockState()->stopAt}) {
    if (moment && *moment <= now && moment != lockEndSeen_) {
      lockEndSeen_ = moment;
      lock_.refreshZuvezi();
    }
  }
}

// ---- taking a saved session up again ---------------------------------------

void FocusControl::recallFocusSession() {
  if (sessionRecalled_ || disposed_) return;
  sessionRecalled_ = true;
  std::optional<FocusSession> saved;
  try {
    const auto value = memory_.read("sessie");
    if (value && value->is_object()) saved = FocusSession::fromJson(*value, true);
  } catch (const std::exception&) {
    saved.reset();
  }
  if (saved && takenOver(*saved)) {
    onBlocks([this] {
      memory_.write("sessie", std::nullopt);
      return done();
    });
  } else if (saved && !ownSession_) {
    std::optional<Moment> heartbeat;
    const auto beat = memory_.read("hartslag");
    if (beat && beat->is_object() && beat->contains("id") && beat->contains("op") && (*beat)["id"].is_string() &&
        QString::fromStdString((*beat)["id"].get<std::string>()) == saved->id &&
        (*beat)["op"].is_number_integer()) {
      // A damaged file may hold any number; a beat out of range is none.
      const std::int64_t op = (*beat)["op"].get<std::int64_t>();
      constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / 1000;
      if (op > -kLimit && op < kLimit) heartbeat = momentOfMicros(op * 1000);
    }
    if (!ownSession_) {
      ownSession_ = saved;
      beat_ = heartbeat;
      checkOwn();
      signalNext();
    }
  }
  syncTicker();
  notifyFocus();
}

// After every load: the saved session once, then the lock state and the
// rows that wait.
void FocusControl::afterLoad() {
  if (disposed_) return;
  recallFocusSession();
  if (study_.loaded() && !study_.loadError()) {
    lock_.refreshZuvezi();
    saveWaitingBlocks();
  }
}

void FocusControl::dispose() {
  for (TimerId* timer : {&ticker_, &cappedTimer_, &holdTimer_, &stopNoteTimer_}) {
    if (*timer) timers_.cancel(*timer);
    *timer = 0;
  }
  disposed_ = true;
}

}  // namespace vamsu::app
