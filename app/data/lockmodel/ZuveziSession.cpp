/*
 * Reads one finished lock session from its map, strictly for the id, start and minutes and
 * leniently for the rest.
 */
#include "app/data/lockmodel/ZuveziSession.h"

#include "app/data/focusmodel/Millis.h"
#include "app/data/lockmodel/ChannelValues.h"
#include "app/data/lockmodel/ZuveziTypeError.h"

namespace vamsu::app {

using namespace channel_values;

ZuveziSession ZuveziSession::fromMap(const Json& map) {
  if (!map.is_object()) throw ZuveziTypeError("a finished session is not a map");
  ZuveziSession s;
  s.id = stringOrThrow(map, "id").value_or(QString());
  // A missing start becomes the moment of 0 milliseconds; one of the wrong kind has already thrown
  // by then.
  s.start = momentOfMillis(millisOrThrow(map, "start").value_or(0));
  s.end = time(map, "eind");
  s.minutes = wholeOrThrow(map, "minuten").value_or(0);
  s.course = text(map, "vak");
  s.session = text(map, "sessie");
  s.task = text(map, "taak");
  return s;
}

}  // namespace vamsu::app
