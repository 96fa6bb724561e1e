/*
 * Reads a touch map from the lock channel into a value, and makes copies of a touch that carry a
 * table code. The throwing readers refuse a value of the wrong kind, and ZuveziTaps::handle then
 * drops the whole touch; a missing value falls back to the default given beside it.
 */
#include "app/data/lockmodel/ZuveziTap.h"
#include "platform/json/Json.h"

#include "app/data/lockmodel/ChannelValues.h"

namespace vamsu::app {

using namespace channel_values;

ZuveziTap ZuveziTap::fromMap(const Json& map) {
  if (!map.is_object()) throw ZuveziTypeError("a touch is not a map");
  ZuveziTap tap;
  tap.at = millisOrThrow(map, "op").value_or(0);
  tap.outcome = stringOrThrow(map, "uitkomst").value_or(QStringLiteral("uit"));
  tap.minutes = wholeOrThrow(map, "minuten").value_or(0);
  tap.seconds = wholeOrThrow(map, "seconden").value_or(0);
  const auto course = stringOrThrow(map, "vak");
  // An empty course text is kept as none, so a listener has one case to test.
  if (course && !course->isEmpty()) tap.course = course;
  tap.locked = isTrue(map, "slot");
  tap.code = stringOrThrow(map, "code");
  tap.routine = isTrue(map, "routine");
  tap.relock = time(map, "weerOpSlot");
  tap.table = isTrue(map, "tafel");
  tap.turn = wholeOrThrow(map, "beurt").value_or(0);
  tap.limit = wholeOrThrow(map, "grens").value_or(0);
  // Qualified because inside this class plain `at` names the time field. A "verloren" that is no
  // list leaves `lost` empty.
  if (const Json* lost = channel_values::at(map, "verloren"); lost && lost->is_array()) {
    for (const Json& entry : *lost) {
      // Not a string: its text, which never fails on bytes that are no UTF-8.
      tap.lost << QString::fromStdString(entry.is_string() ? entry.get<std::string>()
                                                           : entry.dump(-1, ' ', false, Json::error_handler_t::replace));
    }
  }
  tap.device = stringOrThrow(map, "toestel");
  return tap;
}

ZuveziTap ZuveziTap::withCode(const ZuveziTap& tap, const std::optional<QString>& code) {
  if (!code || tap.code) return tap;
  ZuveziTap copy = tap;
  copy.code = code;
  copy.turn = 0;
  copy.limit = 0;
  copy.lost.clear();
  copy.device.reset();
  return copy;
}

}  // namespace vamsu::app
