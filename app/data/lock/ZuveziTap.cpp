/*
 * Builds a touch from the lock core's JSON map, one key at a time, through small readers that
 * share one lookup. The text and number readers throw on a value of the wrong kind and fall back
 * when it is missing, while the flags, the relock time and the list of losses quietly ignore one.
 * A throw abandons the whole touch, so no half-filled one is returned.
 */
#include "app/data/lock/ZuveziTap.h"
#include "platform/json/Json.h"

#include <cmath>

namespace vamsu::app {
namespace {

const Json* find(const Json& map, const char* key) {
  const auto it = map.find(key);
  // Null counts as missing, so the readers below give their default for it instead of throwing.
  return it == map.end() || it->is_null() ? nullptr : &*it;
}

std::optional<QString> text(const Json& map, const char* key) {
  const Json* v = find(map, key);
  if (!v) return std::nullopt;
  if (!v->is_string()) throw ZuveziTypeError(std::string("\"") + key + "\" is not a text");
  return QString::fromStdString(v->get<std::string>());
}

double number(const Json& map, const char* key) {
  const Json* v = find(map, key);
  if (!v) return 0;
  if (!v->is_number()) throw ZuveziTypeError(std::string("\"") + key + "\" is not a number");
  return v->get<double>();
}

// Fractions are cut towards zero: 2.9 becomes 2.
int whole(const Json& map, const char* key) { return static_cast<int>(std::trunc(number(map, key))); }

bool isTrue(const Json& map, const char* key) {
  const Json* v = find(map, key);
  return v && v->is_boolean() && v->get<bool>();
}

}  // namespace

ZuveziTap ZuveziTap::fromMap(const Json& map) {
  if (!map.is_object()) throw ZuveziTypeError("a touch is not a map");
  ZuveziTap tap;
  tap.at = static_cast<std::int64_t>(std::llround(number(map, "op")));
  tap.outcome = text(map, "uitkomst").value_or(QStringLiteral("uit"));
  tap.minutes = whole(map, "minuten");
  tap.seconds = whole(map, "seconden");
  const auto course = text(map, "vak");
  // An empty course is stored as none; the code and the device keep an empty text as it is.
  if (course && !course->isEmpty()) tap.course = course;
  tap.locked = isTrue(map, "slot");
  tap.code = text(map, "code");
  tap.routine = isTrue(map, "routine");
  if (const Json* relock = find(map, "weerOpSlot"); relock && relock->is_number()) {
    tap.relock = QDateTime::fromMSecsSinceEpoch(std::llround(relock->get<double>()), Qt::LocalTime);
  }
  tap.table = isTrue(map, "tafel");
  tap.turn = whole(map, "beurt");
  tap.limit = whole(map, "grens");
  if (const Json* lost = find(map, "verloren"); lost && lost->is_array()) {
    for (const Json& entry : *lost) {
      // Entries that are not texts are kept as their JSON form, so the number 12 becomes "12".
      tap.lost << QString::fromStdString(entry.is_string() ? entry.get<std::string>() : entry.dump());
    }
  }
  tap.device = text(map, "toestel");
  return tap;
}

}  // namespace vamsu::app
