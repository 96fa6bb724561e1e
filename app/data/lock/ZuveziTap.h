#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <stdexcept>

#include "platform/json/JsonFwd.h"

namespace vamsu::app {

// A value of the wrong kind in a map from the lock core.
class ZuveziTypeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One touch outcome, as the lock core reports it.
struct ZuveziTap {
  std::int64_t at = 0;  // ms since 1970
  QString outcome = QStringLiteral("uit");
  int minutes = 0;
  int seconds = 0;
  std::optional<QString> course;
  bool locked = false;
  std::optional<QString> code;  // the meal-table code
  bool routine = false;
  std::optional<QDateTime> relock;
  bool table = false;
  int turn = 0;
  int limit = 0;
  QStringList lost;
  std::optional<QString> device;

  // "uitkomst", "vak", "code", "toestel", "minuten", "seconden", "beurt",
  // "grens" and "op" must have their kind or be missing (ZuveziTypeError
  // otherwise); "weerOpSlot" of another kind reads as none.
  static ZuveziTap fromMap(const Json& map);

  bool operator==(const ZuveziTap&) const = default;
};

}  // namespace vamsu::app
