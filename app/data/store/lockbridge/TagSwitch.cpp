/*
 * Weighs lock states against two remembered flags: one notes that sessions can start without a
 * point, the other that the user agreed to switch this off. States arrive through `followTaken`,
 * and `recall` replays the last one once the flags are loaded. An accepted answer sets the second
 * flag, and `apply` then asks the lock core for the change, again with later states if it could
 * not go through.
 */
#include "app/data/store/lockbridge/TagSwitch.h"

#include "app/core/RunModes.h"
#include "app/data/device/FileMemory.h"
#include "app/data/lockmodel/Zuvezi.h"
#include "app/data/store/lockbridge/LockSide.h"
#include "platform/json/Json.h"

// The touchpoint switch: noted, offered once, carried out when free.
namespace vamsu::app {
namespace {

Future<Done> written(FileMemory& memory, const std::string& key, std::optional<Json> value) {
  Future<Done> f;
  memory.write(key, std::move(value), [f] { f.complete(Done{}); });
  return f;
}

}  // namespace

TagSwitch::TagSwitch(LockSide& lock, const SettingsHeld& held, const ParentCode& parentCode, FileMemory& memory)
    : lock_(lock), held_(held), parentCode_(parentCode), memory_(memory) {
  lock_.followTaken(this, [this](const ZuveziState& state) { watch(state); });
}

// Sets flags but never clears them, so a flag already raised in memory survives a load that finds
// nothing stored.
void TagSwitch::recall() {
  const auto isTrue = [](const std::optional<Json>& value) {
    return value && value->is_boolean() && value->get<bool>();
  };
  try {
    if (isTrue(memory_.read("zonderGeprobeerd"))) tried_ = true;
    if (isTrue(memory_.read("metTikpuntStraks"))) later_ = true;
  } catch (...) {
  }
  // A state read before the flags were known is checked against them now.
  if (lock_.lockState()) watch(*lock_.lockState());
}

void TagSwitch::watch(const ZuveziState& state) {
  if (!state.nfc || underTest()) return;
  // Sessions need a point again, so both the note and the pending wish are settled.
  if (!state.withoutPoint || state.outNeedsPoint) {
    if (tried_) {
      tried_ = false;
      memory_.write("zonderGeprobeerd", std::nullopt);
    }
    if (later_) {
      later_ = false;
      memory_.write("metTikpuntStraks", std::nullopt);
    }
    return;
  }
  if (!state.hasPoint && !tried_) {
    tried_ = true;
    memory_.write("zonderGeprobeerd", Json(true));
  }
  if (later_) apply();
}

Future<Done> TagSwitch::apply() {
  // `busy_` keeps a state that arrives during the call from starting a second one.
  if (!later_ || busy_ || held_.tapSettingsHeld()) return done();
  busy_ = true;
  Future<Done> out = Zuvezi::setAppTap(false).then(this, [this](const Zuvezi::State& state) -> Future<Done> {
    if (!state || state->withoutPoint) {
      // Tried again with a later state.
      busy_ = false;
      return done();
    }
    // Cleared before `setZuvezi`, which brings the new state back into `watch`; a wish still
    // standing there would be cleared and written again.
    later_ = false;
    return written(memory_, "metTikpuntStraks", std::nullopt).then(this, [this, state](const Done&) {
      lock_.setZuvezi(state);
      busy_ = false;
      return Done{};
    });
  });
  out.listen(this, [this](const Done*, std::exception_ptr failure) {
    if (failure) busy_ = false;
  });
  return out;
}

bool TagSwitch::tagSwitchOffer() const {
  const std::optional<ZuveziState>& state = lock_.lockState();
  if (!tried_ || !state || !state->nfc) return false;
  const ZuveziState& s = *state;
  if (!s.hasPoint || !s.withoutPoint || s.outNeedsPoint) return false;
  return !parentCode_.codeSet();
}

Future<Done> TagSwitch::answerTagSwitch(bool accept) {
  // Dropped before the write, so the offer is gone at once.
  tried_ = false;
  return written(memory_, "zonderGeprobeerd", std::nullopt)
      .then(this, [this, accept](const Done&) -> Future<Done> {
        if (!accept) return done();
        later_ = true;
        return written(memory_, "metTikpuntStraks", Json(true)).then(this, [this](const Done&) { return apply(); });
      })
      .then(this, [this](const Done&) {
        emit changed();
        return Done{};
      });
}

}  // namespace vamsu::app
