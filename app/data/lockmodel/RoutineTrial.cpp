/*
 * Builds the lock state, and for three scenes a touch, that a demonstration run shows. The values
 * are written as maps and read by `ZuveziState::fromMap` and `ZuveziTap::fromMap`, so the keys
 * here must match what those readers expect. Lock times hang on the local midnight of `now`, while
 * the touch happens at `now` itself.
 */
#include "app/data/lockmodel/RoutineTrial.h"

#include <QStringList>

#include "app/data/focusmodel/Millis.h"
#include "platform/json/Json.h"

namespace vamsu::app {

// Times are minutes since midnight: 540 is 9 × 60, so 09:00, 1020 is 17:00 and 1320 is 22:00. The
// list is built at the first call and kept, so the reference stays valid.
const std::vector<Routine>& routineTrialList() {
  static const std::vector<Routine> list{Routine(540, {1, 2, 3, 4, 5}, 1020), Routine(1320, {1, 2, 3, 4, 5, 6, 7})};
  return list;
}

std::optional<std::pair<ZuveziState, std::optional<ZuveziTap>>> routineTrial(const QString& name, Moment now) {
  // A new scene must be listed here as well, or it ends at the check below before its own branch
  // is reached.
  static const QStringList names{"routines",    "routinegeen",    "routinefout",     "routine",
                                 "routinetik",  "routineslot",    "routinesloteind", "routineuit"};
  if (!names.contains(name)) return std::nullopt;
  const Moment day = localMoment(localDateOf(now));
  const auto ms = [](Moment m) { return floorMillis(m); };
  const bool trouble = name == QStringLiteral("routinefout");

  Json routines = Json::array();
  // This scene keeps the `routines` key with an empty array.
  if (name != QStringLiteral("routinegeen")) {
    for (const Routine& r : routineTrialList()) routines.push_back(r.toMap());
  }
  // In the trouble scene `slotKan` and `apparaat` are false and the touchpoint count is 0, to
  // agree with the "tikpunt" trouble code set below.
  Json state = Json::object({{"toestemming", "ja"}, {"apps", 12}, {"categorieen", 3}, {"sites", 0}, {"blok", 0},
                             {"pauze", 0}, {"nfc", true}, {"camera", false}, {"stappen", true},
                             {"slotKan", !trouble}, {"apparaat", !trouble}, {"slotKanZonder", true},
                             {"tikpunten", name == QStringLiteral("routines") ? 3 : trouble ? 0 : 1},
                             {"eiland", true}, {"nietStorenKan", true}, {"vast", true}, {"actief", false},
                             {"slot", false}, {"routines", routines}});
  // The first pair of scenes matches the first trial routine, 09:00 to 17:00. The second pair
  // begins two hours before midnight, at 22:00 the evening before, and has no `tot`, as the second
  // trial routine has no end.
  if (name == QStringLiteral("routine") || name == QStringLiteral("routinesloteind")) {
    state["routineSlot"] = {{"sinds", ms(later(day, 9 * kHour))}, {"tot", ms(later(day, 17 * kHour))}};
  } else if (name == QStringLiteral("routinetik") || name == QStringLiteral("routineslot")) {
    state["routineSlot"] = {{"sinds", ms(earlier(day, 2 * kHour))}};
  }
  if (trouble) state["routineFout"] = "tikpunt";

  std::optional<ZuveziTap> tap;
  const bool out = name == QStringLiteral("routineuit");
  if (out || name == QStringLiteral("routineslot") || name == QStringLiteral("routinesloteind")) {
    Json t = Json::object({{"op", ms(now)}, {"uitkomst", out ? "routineUit" : "timer"}, {"minuten", 0},
                           {"seconden", 0}, {"slot", false}, {"routine", out}, {"tafel", false}, {"beurt", 0},
                           {"grens", 0}, {"verloren", Json::array()}});
    if (out) {
      // Without a next begin the key is left out instead of being set to null.
      if (const auto next = Routine::nextBegin(routineTrialList(), now)) t["weerOpSlot"] = ms(*next);
    }
    tap = ZuveziTap::fromMap(t);
  }
  return std::make_pair(ZuveziState::fromMap(state), tap);
}

}  // namespace vamsu::app
