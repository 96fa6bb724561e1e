#pragma once

#include <QString>

#include <optional>

#include "app/data/focusmodel/Moment.h"
#include "platform/json/JsonFwd.h"

namespace vamsu::app {

// One finished lock session that waits in the lock core ("sessies") until
// the store has written it as study sessions and confirmed it ("verwerkt").
struct ZuveziSession {
  QString id;
  Moment start;
  std::optional<Moment> end;
  int minutes = 0;
  std::optional<QString> course;
  std::optional<QString> session;  // the focus session it belonged to
  std::optional<QString> task;

  // "id", "start" and "minuten" must have their kind or be missing, and
  // their numbers must fit (ZuveziTypeError otherwise); "eind" of another
  // kind reads as none, and an empty "vak", "sessie" or "taak" as none.
  static ZuveziSession fromMap(const Json& map);

  bool operator==(const ZuveziSession&) const = default;
};

}  // namespace vamsu::app
