/*
 * Drives a timer that starts itself again while a session is shown, and writes the app-only
 * session and its heartbeat to the file memory. Each tick emits `secondPassed` before
 * `tickChanged`; a listener can call `awayEnd` there to move the heartbeat on or learn when the
 * session was last seen. Session writes queue on one future chain, while `awayEnd` writes its
 * heartbeat at once. `saved` reads both entries back, and `resume` must set the heartbeat before
 * the next `awayEnd`, or the time between two runs would not count as an absence.
 */
#include "app/data/store/focus/FocusTicker.h"

#include <limits>

#include "app/data/device/FileMemory.h"
#include "app/data/focusmodel/FocusRules.h"
#include "platform/json/Json.h"
#include "platform/time/Aligned.h"

// The one-second ticker, the heartbeat and the saved session.
namespace vamsu::app {

FocusTicker::FocusTicker(StudyTables& study, const FocusChoice& choice, FileMemory& memory, Clock& clock,
                         TimerSource& timers)
    : study_(study), choice_(choice), memory_(memory), clock_(clock), timers_(timers) {}

FocusTicker::~FocusTicker() { dispose(); }

void FocusTicker::dispose() {
  for (TimerId* timer : {&ticker_, &holdTimer_}) {
    if (*timer) timers_.cancel(*timer);
    *timer = 0;
  }
  disposed_ = true;
}

// ---- the ticker ------------------------------------------------------------

void FocusTicker::sync(bool shown) {
  shown_ = shown;
  const bool wanted = !disposed_ && shown_;
  if (wanted && !ticker_) {
    arm();
  } else if (!wanted && ticker_) {
    timers_.cancel(ticker_);
    ticker_ = 0;
  }
}

// Ticks fall on whole seconds of the clock, where the app's other
// repeating timers fall too, so they wake the process together.
void FocusTicker::arm() {
  ticker_ = timers_.start(untilAligned(clock_.nowMillis(), std::chrono::seconds(1)), [this] {
    // Cleared before the listeners run: one of them may call `sync`, and the `sync` below then
    // arms only if no timer runs and the session is still shown.
    ticker_ = 0;
    check();
    sync(shown_);
  });
}

void FocusTicker::check() {
  if (disposed_) return;
  emit secondPassed();
  ++tick_;
  emit tickChanged();
}

// ---- the heartbeat -----------------------------------------------------------

std::optional<Moment> FocusTicker::awayEnd(const FocusSession& session, Moment now) {
  if (beat_ && between(*beat_, now) > Duration(kFocusAwayLimit)) {
    // The app was not running or the computer slept: the session ends
    // where it was last seen.
    const Moment from = session.partStart.value_or(session.start);
    // `std::max` keeps the upper bound from falling below the lower one, which `std::clamp`
    // requires. A beat of 9:59 in a part begun at 10:00 gives 10:00.
    return std::clamp(*beat_, from, std::max(from, session.capStop()));
  }
  beat_ = now;
  // The absolute value makes a clock set back by a minute or more write again at once.
  if (beatWritten_ && std::chrono::abs(between(*beatWritten_, now)) < Duration(std::chrono::seconds(60))) {
    return std::nullopt;
  }
  beatWritten_ = now;
  memory_.write("hartslag", Json{{"id", session.id.toStdString()}, {"op", microsOf(now) / 1000}});
  return std::nullopt;
}

// ---- the saved session -------------------------------------------------------

void FocusTicker::keep(const std::optional<FocusSession>& session) {
  std::optional<Json> value;
  if (session) value = session->toJson();
  // Judged before the resets below, since the queued step may run later.
  const bool clearBeat = !session && (beat_ || beatWritten_);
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

void FocusTicker::forgetSaved() {
  onBlocks([this] {
    memory_.write("sessie", std::nullopt);
    return done();
  });
}

std::optional<FocusTicker::Saved> FocusTicker::saved() const {
  std::optional<FocusSession> session;
  try {
    const auto value = memory_.read("sessie");
    if (value && value->is_object()) session = FocusSession::fromJson(*value, true);
  } catch (const std::exception&) {
    session.reset();
  }
  if (!session) return std::nullopt;
  std::optional<Moment> heartbeat;
  const auto beat = memory_.read("hartslag");
  // A heartbeat counts only for the session whose id it carries.
  if (beat && beat->is_object() && beat->contains("id") && beat->contains("op") && (*beat)["id"].is_string() &&
      QString::fromStdString((*beat)["id"].get<std::string>()) == session->id && (*beat)["op"].is_number_integer()) {
    // A damaged file may hold any number; a beat out of range is none.
    const std::int64_t op = (*beat)["op"].get<std::int64_t>();
    constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / 1000;
    if (op > -kLimit && op < kLimit) heartbeat = momentOfMicros(op * 1000);
  }
  return Saved{*session, heartbeat};
}

Future<Done> FocusTicker::onBlocks(std::function<Future<Done>()> step) {
  // Recovering turns a failed step into a finished one, so later steps still run.
  blockChain_ = blockChain_.then(this, [step = std::move(step)](const Done&) { return step(); })
                    .recover([](std::exception_ptr) { return Done{}; });
  return blockChain_;
}

}  // namespace vamsu::app
