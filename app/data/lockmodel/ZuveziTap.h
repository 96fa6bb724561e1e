#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

#include "app/data/focusmodel/Moment.h"
#include "app/data/lockmodel/ZuveziTypeError.h"
#include "platform/json/JsonFwd.h"

namespace vamsu::app {

// One touch outcome: as the lock core reports it after a touch ("tik",
// "laatsteTik"), or as the app makes it up for a lock action taken in the
// app (then with turn and limit 0, nothing lost and no device).
struct ZuveziTap {
  std::int64_t at = 0;  // ms since 1970
  QString outcome = QStringLiteral("uit");
  int minutes = 0;
  int seconds = 0;
  std::optional<QString> course;
  bool locked = false;
  std::optional<QString> code;  // the meal-table code
  bool routine = false;
  std::optional<Moment> relock;
  bool table = false;
  int turn = 0;
  int limit = 0;
  QStringList lost;
  std::optional<QString> device;

  // "uitkomst", "vak", "code", "toestel", "minuten", "seconden", "beurt",
  // "grens" and "op" must have their kind or be missing, and their numbers
  // must fit (ZuveziTypeError otherwise); "weerOpSlot" of another kind or
  // out of range reads as none.
  static ZuveziTap fromMap(const Json& map);

  // The tap itself when `code` is none or the tap has a code already; else
  // a copy with that code whose turn, limit, lost touchpoints and device
  // are cleared.
  static ZuveziTap withCode(const ZuveziTap& tap, const std::optional<QString>& code);

  bool operator==(const ZuveziTap&) const = default;
};

}  // namespace vamsu::app
