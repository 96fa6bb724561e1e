/*
 * Writes a lock core map for a named scene and lets `ZuveziState::fromMap` read it. The scenes
 * without a session return early and ignore the course, the task and `appTap`; any other name, an
 * unknown one included, goes on to a running session.
 */
#include "app/data/lockmodel/StagedState.h"

#include "platform/json/Json.h"

namespace vamsu::app {

ZuveziState stagedLockState(const QString& scene, std::int64_t nowMillis, const std::optional<Course>& course,
                            const std::optional<Task>& task, const std::optional<QString>& appTap) {
  Json map{{"mac", true}, {"nfc", true}, {"stappen", true}, {"toestemming", "ja"}};
  if (scene == QStringLiteral("rust") || scene == QStringLiteral("zonder")) {
    map["apps"] = 12;
    map["categorieen"] = 3;
    // "zonder" differs from "rust" only in having no touchpoint and `apparaat` false.
    map["tikpunten"] = scene == QStringLiteral("rust") ? 1 : 0;
    map["apparaat"] = scene == QStringLiteral("rust");
    return ZuveziState::fromMap(map);
  }
  if (scene == QStringLiteral("routine")) {
    // A weekly routine locked an hour ago, until two hours from now.
    map["apps"] = 12;
    map["categorieen"] = 3;
    map["tikpunten"] = 1;
    map["apparaat"] = true;
    map["routineSlot"] = Json{{"sinds", nowMillis - 3600 * 1000}, {"tot", nowMillis + 7200 * 1000}};
    return ZuveziState::fromMap(map);
  }
  const bool rhythm = scene == QStringLiteral("aftellen") || scene == QStringLiteral("zonderslot") ||
                      scene == QStringLiteral("pauze");
  // 3180 s is 53 minutes, so "pauze" is 3 minutes past its 50-minute block and inside the
  // 10-minute break. The other scenes began 192 s, or 3 min 12 s, ago.
  const std::int64_t start = nowMillis - (scene == QStringLiteral("pauze") ? 3180 : 192) * 1000;
  map["actief"] = true;
  map["start"] = start;
  map["deelStart"] = start;
  map["sessieId"] = "proef";
  map["bron"] = "app";
  map["apps"] = 12;
  map["categorieen"] = 3;
  map["opSlot"] = Json{{"apps", 12}, {"categorieen", 3}, {"sites", 0}};
  if (rhythm) {
    map["blok"] = 50;
    map["pauze"] = 10;
  }
  // The stop lies 50 minutes after the start, which leaves 46 min 48 s at `nowMillis`. "pauze"
  // gets none, as its block is already over.
  if (scene == QStringLiteral("aftellen") || scene == QStringLiteral("zonderslot")) {
    map["stopOp"] = start + 50 * 60 * 1000;
  }
  if (scene == QStringLiteral("zonderslot")) map["slot"] = false;
  // A task is written only along with a course; without one it is dropped.
  if (course) {
    map["vakId"] = course->id.toStdString();
    map["vak"] = course->name.toStdString();
    if (task) {
      map["taakId"] = task->id.toStdString();
      map["taak"] = task->title.toStdString();
    }
  }
  if (appTap) {
    map["zonderTikpunt"] = true;
    map["uittikkenMetTikpunt"] = *appTap == QStringLiteral("streng");
    map["apparaat"] = false;
  }
  return ZuveziState::fromMap(map);
}

}  // namespace vamsu::app
