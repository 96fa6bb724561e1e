/*
 * Keeps three lengths in the device settings and passes them to the lock core: the standard
 * countdown, a one-off countdown and the block. Mode changes run one after another on a shared
 * chain; each sets the block first and then sends the end rule. States taken by the lock side flow
 * back in: they can overwrite the block here, and they move a one-off from waiting to used to
 * ended. While a lock state is known, its plan decides whether a session counts down, and the
 * block kept here does not.
 */
#include "app/data/store/focus/FocusLengths.h"

#include <algorithm>
#include <cmath>

#include "app/data/device/FileMemory.h"
#include "app/data/focusmodel/FocusRules.h"
#include "app/data/focusmodel/Millis.h"
#include "app/data/lockmodel/Zuvezi.h"
#include "app/data/store/lockbridge/LockSide.h"
#include "platform/json/Json.h"
#include "platform/json/JsonMillis.h"

// The countdown, one-off and block lengths.
namespace vamsu::app {
namespace {

// A countdown longer than this is set back to it while no session runs.
constexpr int kLongestCountdown = 775;

std::optional<double> numberOf(const Json& value) {
  if (!value.is_number()) return std::nullopt;
  return value.get<double>();
}

}  // namespace

FocusLengths::FocusLengths(LockSide& lock, const SettingsHeld& held, FileMemory& memory, Clock& clock)
    : lock_(lock), held_(held), memory_(memory), clock_(clock) {
  lock_.followTaken(this, [this](const ZuveziState& state) { lockStateTaken(state); });
}

FocusLengths::~FocusLengths() { dispose(); }

Moment FocusLengths::now() const { return momentOfMicros(clock_.nowMicros()); }

// Reads the saved settings straight into the fields, without a signal or a call to the lock core.
// A missing or unusable value keeps the field's default, such as 45 minutes for the countdown.
void FocusLengths::recall() {
  // Each setting on its own: one that cannot be read leaves its field.
  const auto recall = [](auto step) {
    try {
      step();
    } catch (...) {
    }
  };
  recall([&] {
    const std::optional<Json> value = memory_.read("bloklengte");
    const std::optional<double> n = value ? numberOf(*value) : std::nullopt;
    if (!n || !std::isfinite(*n)) return;
    const double whole = std::trunc(*n);
    // Zero or less means no block; otherwise 10 becomes 15 and 900 becomes 780. The clamp comes
    // before the cast, so a huge number cannot overflow the int.
    blockMinutes_ = whole <= 0 ? 0 : static_cast<int>(std::clamp(whole, 15.0, 780.0));
  });
  recall([&] {
    const std::optional<Json> value = memory_.read("aftellen");
    const std::optional<double> n = value ? numberOf(*value) : std::nullopt;
    if (!n || !std::isfinite(*n) || *n <= 0) return;
    // The cap of 1e9 keeps the cast within the integer's range; the clamp then brings the length
    // within the countdown's own limits.
    countdownMinutes_ = focusCountdownClamp(static_cast<std::int64_t>(std::min(std::trunc(*n), 1e9)));
  });
  recall([&] {
    const std::optional<Json> oneOff = memory_.read("aftellenEenmalig");
    if (!oneOff || !oneOff->is_object()) return;
    const auto op = oneOff->find("op");
    const std::optional<std::int64_t> at = op == oneOff->end() ? std::nullopt : roundedMillis(*op);
    // Without a readable start moment the whole one-off is ignored, its used mark included.
    if (!at) return;
    oneOffAt_ = momentOfMillis(*at);
    const auto used = oneOff->find("gebruikt");
    oneOffUsed_ = used != oneOff->end() && used->is_boolean() && used->get<bool>();
  });
}

// ---- countdown and blocks --------------------------------------------------

bool FocusLengths::focusCountsDown() const {
  if (lock_.lockState() && lock_.lockState()->planHasEnd()) return true;
  return !lock_.lockState() && blockMinutes_ > 0;
}

int FocusLengths::focusCountdownMinutes() const {
  if (lock_.lockState() && lock_.lockState()->planHasEnd()) return focusCountdownClamp(lock_.lockState()->endMinutes);
  if (!lock_.lockState() && blockMinutes_ > 0) return focusCountdownClamp(blockMinutes_);
  return countdownMinutes_;
}

Future<Done> FocusLengths::setFocusMode(bool countdown, std::optional<int> minutes) {
  // While the settings are held the request is dropped, and the caller gets the writes already
  // under way to wait for.
  if (held()) return settingsChain_;
  // The recover step turns a failed change into a finished one, so that the changes queued after
  // it still run.
  settingsChain_ = settingsChain_
                       .then(this, [this, countdown, minutes](const Done&) {
                         return setFocusModeNow(countdown, minutes, false);
                       })
                       .recover([](std::exception_ptr) { return Done{}; });
  return settingsChain_;
}

Future<Done> FocusLengths::setFocusSessionMinutes(int minutes) {
  if (held()) return settingsChain_;
  settingsChain_ = settingsChain_
                       .then(this, [this, minutes](const Done&) {
                         return setFocusModeNow(true, minutes, true);
                       })
                       .recover([](std::exception_ptr) { return Done{}; });
  return settingsChain_;
}

void FocusLengths::writeOneOff() {
  if (oneOffAt_) {
    // Stored in milliseconds, the unit in which `recall` reads it back.
    memory_.write("aftellenEenmalig", Json{{"op", microsOf(*oneOffAt_) / 1000}, {"gebruikt", oneOffUsed_}});
  } else {
    memory_.write("aftellenEenmalig", std::nullopt);
  }
}

// With `once` the standard length stays and only the moment of choosing is kept: a one-off of 90
// sends 90 to the lock core while a standard of 45 remains. Without it a new countdown length
// becomes the standard, and a waiting one-off is dropped.
Future<Done> FocusLengths::setFocusModeNow(bool countdown, std::optional<int> minutes, bool once) {
  const int length = minutes ? focusCountdownClamp(*minutes) : countdownMinutes_;
  if (once) {
    oneOffAt_ = now();
  } else {
    if (countdown && length != countdownMinutes_) {
      countdownMinutes_ = length;
      memory_.write("aftellen", Json(length));
    }
    oneOffAt_.reset();
  }
  oneOffUsed_ = false;
  writeOneOff();
  return setFocusLength(countdown ? length : 0).then(this, [this, countdown, length](const Done&) {
    // Asked only after the block write has finished, as that write may itself have brought a new
    // state.
    if (!lock_.lockState()) return done();
    const EndRule end = countdown ? EndRule{QStringLiteral("af"), length} : EndRule{};
    return Zuvezi::configure(end).then(this, [this](const Zuvezi::State& state) {
      lock_.setZuvezi(state);
      return Done{};
    });
  });
}

void FocusLengths::setBlock(int minutes) {
  // States with a block arrive again and again, so an unchanged length must not write the settings
  // each time.
  if (minutes == blockMinutes_) return;
  blockMinutes_ = minutes;
  memory_.write("bloklengte", Json(minutes));
}

Future<Done> FocusLengths::setFocusLength(int minutes) {
  setBlock(minutes <= 0 ? 0 : std::clamp(minutes, 15, 780));
  // Told even when the length stayed the same, because the mode or the one-off may have changed
  // before this call.
  if (!disposed_) emit lengthsChanged();
  if (!lock_.lockInUse()) return done();
  ZuveziPlan plan;
  plan.block = blockMinutes_;
  return Zuvezi::plan(plan).then(this, [this](const Zuvezi::State& state) {
    lock_.setZuvezi(state);
    return Done{};
  });
}

// A one-off length counts for the first lock session that runs with it;
// once that has ended, the standard length goes back to the lock core.
void FocusLengths::watchOneOff(const ZuveziState& state) {
  if (!oneOffAt_ || !lock_.lockInUse()) return;
  // A running session uses up the one-off. The mark is written at once, so it outlasts a restart
  // during the session.
  if (state.active) {
    if (!oneOffUsed_) {
      oneOffUsed_ = true;
      writeOneOff();
    }
    return;
  }
  if (oneOffUsed_ && !state.routineLock) {
    oneOffAt_.reset();
    oneOffUsed_ = false;
    writeOneOff();
    // Called without minutes, this sends the standard length again, for example 45 after a one-off
    // of 90. It is needed only if the plan still counts down.
    if (state.endKind == QStringLiteral("af")) setFocusMode(true);
  }
}

void FocusLengths::lockStateTaken(const ZuveziState& state) {
  watchOneOff(state);
  if (lock_.lockInUse() && state.planBlock) setBlock(*state.planBlock);
}

void FocusLengths::lockStateRead() {
  const std::optional<ZuveziState>& state = lock_.lockState();
  // A plan of 780 minutes goes back to 775, while 775 itself stays. The call also makes that the
  // standard length and clears a one-off.
  if (lock_.lockInUse() && !state->active && !state->routineLock && state->planHasEnd() &&
      state->endMinutes > kLongestCountdown) {
    setFocusMode(true, kLongestCountdown);
  }
}

void FocusLengths::lockSessionsRead(const std::vector<ZuveziSession>& sessions) {
  if (!oneOffAt_ || oneOffUsed_) return;
  for (const ZuveziSession& s : sessions) {
    // Catches a session that began and ended between two reads, so that no state ever showed it
    // active. The current state is then looked at again, which can end the one-off right away.
    if (s.start >= *oneOffAt_) {
      oneOffUsed_ = true;
      writeOneOff();
      if (lock_.lockState()) watchOneOff(*lock_.lockState());
      break;
    }
  }
}

}  // namespace vamsu::app
