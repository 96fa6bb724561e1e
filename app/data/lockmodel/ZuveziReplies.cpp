/*
 * Turns the JSON replies of the lock core into the result values of the facade. The readers of
 * maps and lists settle null first, then throw on a wrong outer shape, and then pick the fields
 * one by one with a default for each. state and start leave the shape check to
 * ZuveziState::fromMap, which also sets the shared platform flags, and emergency builds on stop.
 */
#include "app/data/lockmodel/ZuveziReplies.h"

#include <string>

#include "app/data/lockmodel/ChannelValues.h"
#include "app/data/lockmodel/ZuveziTypeError.h"

namespace vamsu::app::zuvezi_replies {

using namespace channel_values;

namespace {

// Returns a reference, so the empty map is static and outlives the call. The caller's reply must
// likewise stay alive while the result is in use.
const Json& mapOrEmpty(const Json& reply, const char* what) {
  static const Json kEmpty = Json::object();
  if (reply.is_null()) return kEmpty;
  if (!reply.is_object()) throw ZuveziTypeError(std::string(what) + " is not a map");
  return reply;
}

void requireList(const Json& reply, const char* what) {
  if (!reply.is_array()) throw ZuveziTypeError(std::string(what) + " is not a list");
}

// A value that is not a string becomes its compact JSON text, so the number 7 gives "7". Broken
// UTF-8 in such a value is replaced, where dump would otherwise throw.
QString textOf(const Json& v) {
  return QString::fromStdString(v.is_string() ? v.get<std::string>()
                                              : v.dump(-1, ' ', false, Json::error_handler_t::replace));
}

}  // namespace

std::optional<ZuveziState> state(const Json& reply) {
  if (reply.is_null()) return std::nullopt;
  return ZuveziState::fromMap(reply);
}

// Null returns before the adopting branch, so a failed adoption reads as "uit" and not as "niet".
// The shape of the reply is checked only by fromMap at the end.
StartResult start(const Json& reply, bool adopting) {
  if (reply.is_null()) return {};
  StartResult result;
  if (adopting) {
    result.outcome = isTrue(reply, "overgenomen") ? QStringLiteral("overgenomen") : QStringLiteral("niet");
  } else if (const Json* outcome = at(reply, "uitkomst"); outcome && outcome->is_string()) {
    result.outcome = QString::fromStdString(outcome->get<std::string>());
  }
  result.state = ZuveziState::fromMap(reply);
  return result;
}

// An empty "vak" gives no course, just like a missing one. A map with only "minuten" 25 gives no
// course, 25 minutes, the outcome "uit" and 0 seconds.
StopResult stop(const Json& reply) {
  const Json& map = mapOrEmpty(reply, "a stop");
  StopResult result;
  const auto course = stringOrThrow(map, "vak");
  if (course && !course->isEmpty()) result.course = course;
  result.minutes = whole(map, "minuten").value_or(0);
  if (const Json* outcome = at(map, "uitkomst"); outcome && outcome->is_string()) {
    result.outcome = QString::fromStdString(outcome->get<std::string>());
  }
  result.seconds = whole(map, "seconden").value_or(0);
  return result;
}

// The shape is checked here before stop reads the same map, so the error text speaks of an
// emergency stop and not of a plain one.
EmergencyResult emergency(const Json& reply) {
  const Json& map = mapOrEmpty(reply, "an emergency stop");
  EmergencyResult result;
  result.stop = stop(map);
  // stop also reads "seconden"; an emergency result does not pass that value on, so it goes back
  // to 0.
  result.stop.seconds = 0;
  if (const Json* lost = at(map, "verloren"); lost && lost->is_array()) {
    for (const Json& entry : *lost) {
      if (entry.is_string()) result.lost << QString::fromStdString(entry.get<std::string>());
    }
  }
  result.relock = time(map, "weerOpSlot");
  return result;
}

// Null gives no preview at all, while an empty map gives one with the limit 3 and no points.
std::optional<EmergencyPreview> preview(const Json& reply) {
  if (reply.is_null()) return std::nullopt;
  if (!reply.is_object()) throw ZuveziTypeError("an emergency preview is not a map");
  EmergencyPreview preview;
  preview.limit = whole(reply, "grens").value_or(3);
  if (const Json* known = at(reply, "bekend"); known && known->is_string()) {
    preview.known = QString::fromStdString(known->get<std::string>());
  }
  if (const Json* points = at(reply, "tikpunten"); points && points->is_array()) {
    for (const Json& point : *points) {
      const Json* id = at(point, "id");
      // A point without a string id is dropped whole. Other gaps are filled: no "stuk" gives the
      // phrase for an unknown kind, and no "beurt" gives turn 1.
      if (!id || !id->is_string()) continue;
      const Json* piece = at(point, "stuk");
      preview.points.push_back({QString::fromStdString(id->get<std::string>()),
                                pointPhrase(piece ? TikpuntPiece::parse(*piece) : std::nullopt),
                                whole(point, "beurt").value_or(1)});
    }
  }
  return preview;
}

// Entries that are not maps are skipped, but a map with a strict field of the wrong kind makes
// ZuveziSession::fromMap throw, and then no session of the list comes through.
std::vector<ZuveziSession> sessions(const Json& reply) {
  std::vector<ZuveziSession> list;
  if (reply.is_null()) return list;
  requireList(reply, "the finished sessions");
  for (const Json& entry : reply) {
    if (entry.is_object()) list.push_back(ZuveziSession::fromMap(entry));
  }
  return list;
}

std::optional<QString> notificationStatus(const Json& reply) {
  if (!reply.is_string()) return std::nullopt;
  const std::string& status = reply.get_ref<const std::string&>();
  // The comparison is exact, case included, so "Ja" gives none.
  if (status != "ja" && status != "nee" && status != "open") return std::nullopt;
  return QString::fromStdString(status);
}

std::optional<Moment> dndFailure(const Json& reply) { return time(reply); }

std::optional<ProbeResult> probe(const Json& reply) {
  // The presence of "fout" is enough, whatever its value, null included.
  if (!reply.is_object() || reply.contains("fout")) return std::nullopt;
  const auto piece = reply.find("stuk");
  // A result without a piece still says that a touchpoint was seen; only a missing result says
  // that none was.
  return ProbeResult{piece == reply.end() ? std::nullopt : TikpuntPiece::parse(*piece)};
}

// Apps land in a set, so doubles fall together and their order is lost; sites keep both order and
// doubles.
MacChoice macChoice(const Json& reply) {
  const Json& map = mapOrEmpty(reply, "the computer's choice");
  MacChoice choice;
  if (const Json* apps = at(map, "apps"); apps && apps->is_array()) {
    for (const Json& app : *apps) choice.apps.insert(textOf(app));
  }
  if (const Json* sites = at(map, "sites"); sites && sites->is_array()) {
    for (const Json& site : *sites) choice.sites << textOf(site);
  }
  return choice;
}

std::vector<SlotApp> apps(const Json& reply) {
  std::vector<SlotApp> list;
  if (reply.is_null()) return list;
  requireList(reply, "the installed apps");
  for (const Json& entry : reply) {
    const Json* id = at(entry, "pakket");
    if (!id || !id->is_string()) continue;
    SlotApp app;
    app.id = QString::fromStdString(id->get<std::string>());
    const Json* name = at(entry, "naam");
    // An app without a usable name is shown under its id, so the name is not left unset.
    app.name = name && name->is_string() ? QString::fromStdString(name->get<std::string>()) : app.id;
    if (const Json* icon = at(entry, "pictogram"); icon && icon->is_binary()) {
      const auto& bytes = icon->get_binary();
      // This constructor copies the bytes, so the icon stays valid after the reply is gone.
      app.icon = QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    }
    list.push_back(std::move(app));
  }
  return list;
}

std::optional<SlotStand> slotStand(const Json& reply) {
  if (reply.is_null()) return std::nullopt;
  if (!reply.is_object()) throw ZuveziTypeError("the lock status is not a map");
  SlotStand stand;
  stand.usageAccess = isTrue(reply, "gebruik");
  stand.overlay = isTrue(reply, "overlay");
  stand.restricted = isTrue(reply, "beperkt");
  // Read with the opposite helper from the three flags above, in line with its default of true in
  // SlotStand.
  stand.alarms = notFalse(reply, "wekker");
  if (const Json* chosen = at(reply, "gekozen"); chosen && chosen->is_array()) {
    for (const Json& entry : *chosen) {
      if (entry.is_string()) stand.chosen.insert(QString::fromStdString(entry.get<std::string>()));
    }
  }
  return stand;
}

}  // namespace vamsu::app::zuvezi_replies
