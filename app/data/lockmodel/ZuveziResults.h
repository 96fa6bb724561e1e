#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <set>
#include <vector>

#include "app/data/focusmodel/Moment.h"
#include "app/data/lockmodel/Tikpunt.h"
#include "app/data/lockmodel/ZuveziState.h"

// The values the lock facade answers with and the arguments it takes beyond
// plain ones. The store passes the results on unchanged.
namespace vamsu::app {

struct StartResult {
  QString outcome = QStringLiteral("uit");
  std::optional<ZuveziState> state;
  bool operator==(const StartResult&) const = default;
};

struct StopResult {
  std::optional<QString> course;
  int minutes = 0;
  QString outcome = QStringLiteral("uit");
  int seconds = 0;
  bool operator==(const StopResult&) const = default;
};

struct EmergencyResult {
  QStringList lost;
  std::optional<Moment> relock;
  StopResult stop;
  bool operator==(const EmergencyResult&) const = default;
};

struct EmergencyPoint {
  QString id;
  QString name;  // the phrase for its kind, in the language of the moment it was read
  int turn = 1;
  bool operator==(const EmergencyPoint&) const = default;
};

struct EmergencyPreview {
  std::optional<QString> known;
  int limit = 3;
  std::vector<EmergencyPoint> points;
  bool operator==(const EmergencyPreview&) const = default;
};

// The apps and websites chosen on this computer.
struct MacChoice {
  std::set<QString> apps;
  QStringList sites;
  bool operator==(const MacChoice&) const = default;
};

// A test touch that saw a touchpoint, of a kind when the kind is known.
struct ProbeResult {
  std::optional<TikpuntPiece> piece;
  bool operator==(const ProbeResult&) const = default;
};

// An installed app as the pickers show it.
struct SlotApp {
  QString id;  // bundle identifier, or package name on a phone
  QString name;
  std::optional<QByteArray> icon;  // PNG
  bool operator==(const SlotApp&) const = default;
};

// The lock status of the phone build.
struct SlotStand {
  bool usageAccess = false;
  bool overlay = false;
  bool restricted = false;
  bool alarms = true;
  std::set<QString> chosen;
  bool operator==(const SlotStand&) const = default;
};

// A course planned for the next session, with the default course to fall
// back on.
struct PlannedCourse {
  std::optional<QString> id{};
  std::optional<QString> name{};
  std::optional<Moment> until{};
  std::optional<QString> fallbackId{};
  std::optional<QString> fallbackName{};
};

// How a session ends: "af" (stop) or "vrij" (release the apps) after some
// minutes, or no kind.
struct EndRule {
  std::optional<QString> kind{};
  int minutes = 0;
};

}  // namespace vamsu::app
