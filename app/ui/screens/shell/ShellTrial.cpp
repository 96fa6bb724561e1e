#include "app/ui/screens/shell/ShellTrial.h"

#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <memory>

#include "app/core/RunModes.h"
#include "app/data/focus/Moment.h"
#include "app/data/lock/ZuveziState.h"
#include "app/data/store/AppStore.h"
#include "app/ui/root/StoreScope.h"
#include "platform/json/Json.h"

namespace vamsu::app::shell {
namespace {

std::int64_t millisAgo(const AppStore& store, std::int64_t seconds) {
  return store.clock().nowMicros() / 1000 - seconds * 1000;
}

Json stagedState(const AppStore& store, const QString& scene) {
  Json map{{"mac", true}, {"nfc", true}, {"stappen", true}, {"toestemming", "ja"}};
  if (scene == QStringLiteral("rust") || scene == QStringLiteral("zonder")) {
    map["apps"] = 12;
    map["categorieen"] = 3;
    map["tikpunten"] = scene == QStringLiteral("rust") ? 1 : 0;
    map["apparaat"] = scene == QStringLiteral("rust");
    return map;
  }
  if (scene == QStringLiteral("routine")) {
    // A weekly routine locked an hour ago, until two hours from now.
    map["apps"] = 12;
    map["categorieen"] = 3;
    map["tikpunten"] = 1;
    map["apparaat"] = true;
    map["routineSlot"] = Json{{"sinds", millisAgo(store, 3600)}, {"tot", millisAgo(store, -7200)}};
    return map;
  }
  // The chosen focus course, else the one with the most minutes.
  std::optional<Course> course = store.chosenFocusCourse();
  if (!course) {
    const auto minutes = store.minutesAllTime();
    std::int64_t best = -1;
    for (const Course& c : *store.courses()) {
      const auto it = minutes.find(c.id);
      const std::int64_t m = it == minutes.end() ? 0 : it->second;
      if (m > best) {
        best = m;
        course = c;
      }
    }
  }
  const bool rhythm = scene == QStringLiteral("aftellen") || scene == QStringLiteral("zonderslot") ||
                      scene == QStringLiteral("pauze");
  const std::int64_t start = millisAgo(store, scene == QStringLiteral("pauze") ? 3180 : 192);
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
  if (scene == QStringLiteral("aftellen") || scene == QStringLiteral("zonderslot")) {
    map["stopOp"] = start + 50 * 60 * 1000;
  }
  if (scene == QStringLiteral("zonderslot")) map["slot"] = false;
  if (course) {
    map["vakId"] = course->id.toStdString();
    map["vak"] = course->name.toStdString();
    for (const Task& task : *store.tasks()) {
      if (task.done || task.courseId != course->id) continue;
      map["taakId"] = task.id.toStdString();
      map["taak"] = task.title.toStdString();
      break;
    }
  }
  if (const auto tap = startAppTap()) {
    map["zonderTikpunt"] = true;
    map["uittikkenMetTikpunt"] = *tap == QStringLiteral("streng");
    map["apparaat"] = false;
  }
  return map;
}

}  // namespace

void stageFocusTrial(QWidget* shell, const QString& scene) {
  QPointer<QWidget> alive = shell;
  AppStore& store = StoreScope::read(shell);
  // Waits for the study, every 100 ms, at most 50 times.
  auto tries = std::make_shared<int>(0);
  auto attempt = std::make_shared<std::function<void()>>();
  *attempt = [alive, &store, scene, tries, weak = std::weak_ptr<std::function<void()>>(attempt)] {
    if (!alive) return;
    if (!store.loaded()) {
      if (++*tries >= 50) return;
      if (auto again = weak.lock()) store.timers().start(std::chrono::milliseconds(100), [again] { (*again)(); });
      return;
    }
    store.setZuvezi(ZuveziState::fromMap(stagedState(store, scene)));
  };
  (*attempt)();
  // The timer holds the next attempt; the first keeps the chain alive.
  store.timers().start(std::chrono::milliseconds(5100), [attempt] {});
}

}  // namespace vamsu::app::shell
