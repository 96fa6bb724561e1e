/*
 * Turns what the lock core did into the map App reads. `describe` picks the branch for the
 * outcome's case and gives it an "uitkomst" word plus the fields that case carries. `merged` lays
 * such a map over a state map, for the arms that answer both at once.
 */
#include "host/lock/OutcomeMap.h"

#include <type_traits>
#include <variant>

#include "host/lock/ChannelArgs.h"

namespace vamsu::host {
namespace {

using lock::Outcome;

// Shared by a plain stop and a release that ended a session, so both carry the same keys.
Json stoppedMap(const Outcome::Stopped& stopped) {
  return Json{{"uitkomst", "gestopt"}, {"minuten", stopped.minutes}, {"vak", stopped.course.value_or("")}};
}

}  // namespace

Json describe(const std::optional<Outcome>& outcome) {
  // No outcome still gets an answer. Callers for whom it means something else must check before
  // calling.
  if (!outcome) return Json{{"uitkomst", "uit"}};
  return std::visit(
      [](const auto& c) -> Json {
        using Case = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<Case, Outcome::Elsewhere>) {
          return Json{{"uitkomst", "elders"}, {"toestel", c.device}};
        } else if constexpr (std::is_same_v<Case, Outcome::Started>) {
          return Json{{"uitkomst", "aan"}, {"vak", c.course.value_or("")}, {"slot", c.locked}};
        } else if constexpr (std::is_same_v<Case, Outcome::Stopped>) {
          return stoppedMap(c);
        } else if constexpr (std::is_same_v<Case, Outcome::Wait>) {
          return Json{{"uitkomst", "wacht"}, {"seconden", c.seconds}};
        } else if constexpr (std::is_same_v<Case, Outcome::Locked>) {
          return Json{{"uitkomst", "slot"}, {"minuten", c.minutes}};
        } else if constexpr (std::is_same_v<Case, Outcome::Released>) {
          // A release that stopped 25 minutes reads as "gestopt" with "minuten": 25, like a plain
          // stop; "routine" is what sets it apart.
          Json map = c.stopped ? stoppedMap(*c.stopped) : Json{{"uitkomst", "routineUit"}};
          map["routine"] = true;
          if (c.next) map["weerOpSlot"] = channel_args::millis(*c.next);
          return map;
        } else if constexpr (std::is_same_v<Case, Outcome::OnBreak>) {
          return Json{{"uitkomst", "pauze"}, {"tot", channel_args::millis(c.until)}};
        } else if constexpr (std::is_same_v<Case, Outcome::Undone>) {
          return Json{{"uitkomst", "ongedaan"}};
        } else if constexpr (std::is_same_v<Case, Outcome::LockOn>) {
          return Json{{"uitkomst", "slotErop"}};
        } else if constexpr (std::is_same_v<Case, Outcome::LockOff>) {
          return Json{{"uitkomst", "slotEraf"}};
        } else if constexpr (std::is_same_v<Case, Outcome::NeedsSetup>) {
          return Json{{"uitkomst", "instellen"}};
        } else if constexpr (std::is_same_v<Case, Outcome::Refused>) {
          return Json{{"uitkomst", "geweigerd"}};
        } else if constexpr (std::is_same_v<Case, Outcome::Choose>) {
          return Json{{"uitkomst", "kiezen"}};
        } else {
          // A case added to the outcome without its own branch stops the build here instead of
          // being sent as "hervat".
          static_assert(std::is_same_v<Case, Outcome::Resumed>);
          return Json{{"uitkomst", "hervat"}};
        }
      },
      outcome->value);
}

Json merged(Json state, const Json& outcome) {
  // On an equal key the outcome wins; the state's other keys stay.
  for (const auto& [key, value] : outcome.items()) state[key] = value;
  return state;
}

}  // namespace vamsu::host
