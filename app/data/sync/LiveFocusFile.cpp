/*
 * Translates between the JSON of a live-focus record and the structs the sync works with.
 * focusFileMap builds the map from this device's state, and stampFocusText adds the time of saving
 * to the finished text. In the other direction parseFocusFile judges each part by itself, so a
 * malformed switch or stop is dropped while the rest of the record still counts.
 */
#include "app/data/sync/LiveFocusFile.h"

#include <algorithm>

#include "app/data/focusmodel/Millis.h"
#include "platform/json/Json.h"
#include "platform/json/JsonMillis.h"

namespace vamsu::app {
namespace {

constexpr std::chrono::hours kSessionSpan{24};

std::optional<Moment> momentIn(const Json& map, const char* key) {
  const auto it = map.find(key);
  if (it == map.end()) return std::nullopt;
  const auto ms = roundedMillis(*it);
  if (!ms) return std::nullopt;
  return momentOfMillis(*ms);
}

std::optional<QString> stringIn(const Json& map, const char* key) {
  const auto it = map.find(key);
  if (it == map.end() || !it->is_string()) return std::nullopt;
  return QString::fromStdString(it->get<std::string>());
}

// Gives no session unless "actief" is the boolean true. A "sessie" object is read as the newer
// form; without one the whole record is tried as the older form.
std::optional<FocusSession> sessionOf(const Json& map, const QString& device) {
  const auto actief = map.find("actief");
  if (actief == map.end() || !actief->is_boolean() || !actief->get<bool>()) return std::nullopt;
  try {
    const auto sessie = map.find("sessie");
    if (sessie != map.end() && sessie->is_object()) {
      // A session map without "vast" reads as not fixed; the record's
      // device wins over the session's.
      Json merged{{"vast", false}};
      for (const auto& [key, value] : sessie->items()) merged[key] = value;
      merged["toestel"] = device.toStdString();
      return FocusSession::fromJson(merged, false);
    }
    // The older form: the record itself is a lock state.
    Json state = map;
    // Both keys are set over whatever the record holds, on a copy, so the caller's map stays as it
    // was read.
    state["toestemming"] = "ja";
    state["nfc"] = false;
    return ZuveziState::fromMap(state).session(false);
  } catch (const FocusJsonError&) {
    // A session that can't be read costs only the session: parseFocusFile goes on with the choice,
    // the switch and the stops.
    return std::nullopt;
  }
}

}  // namespace

std::string focusFileOf(const QString& device) { return "focus-" + device.toStdString() + ".json"; }

Json focusFileMap(const FocusFileInput& input) {
  Json map = Json::object();
  map["toestel"] = input.device.toStdString();
  map["actief"] = input.own.has_value();
  if (input.own) {
    map["sessie"] = input.own->toJson();
    // The heartbeat is written only beside a session; without one it is left out even when the
    // input has it.
    if (input.heartbeat) map["hartslag"] = floorMillis(*input.heartbeat);
  }
  if (input.choiceAt && input.choiceId) {
    map["keuze"] = Json{{"vakId", input.choiceId->toStdString()},
                        {"vak", input.choiceName ? Json(input.choiceName->toStdString()) : Json(nullptr)},
                        {"op", floorMillis(*input.choiceAt)}};
  }
  if (!input.adopted.empty()) {
    // Sorted by code units, as every device sorts them.
    std::vector<QString> ids(input.adopted.begin(), input.adopted.end());
    std::sort(ids.begin(), ids.end(), [](const QString& a, const QString& b) { return a < b; });
    Json list = Json::array();
    for (const QString& id : ids) list.push_back(id.toStdString());
    map["overgenomen"] = std::move(list);
  }
  if (input.pendingSwitch) {
    map["wissel"] = Json{{"sessie", input.pendingSwitch->session.toStdString()},
                         {"vakId", input.pendingSwitch->id ? Json(input.pendingSwitch->id->toStdString()) : Json(nullptr)},
                         {"op", floorMillis(input.pendingSwitch->at)}};
  }
  if (!input.freed.empty()) {
    Json list = Json::array();
    for (const FreedSession& f : input.freed) {
      list.push_back(Json{{"sessie", f.session.toStdString()}, {"op", floorMillis(f.at)}});
    }
    map["stop"] = std::move(list);
  }
  return map;
}

// The time is added here and not in focusFileMap, because LiveFocusSync::write compares the
// unstamped text to see whether anything changed. With the time inside, every tick would look like
// a change.
std::string stampFocusText(const std::string& text, Moment at) {
  try {
    Json map = Json::parse(text);
    if (!map.is_object()) return text;
    map["geschreven"] = floorMillis(at);
    return map.dump();
  } catch (...) {
    return text;
  }
}

std::optional<DeskClaim> deskClaim(const Json& map, Moment now) {
  const auto id = stringIn(map, "vakId");
  const auto at = momentIn(map, "op");
  // A claim holds for its own local day only: one made at 23:59 is gone when read at 00:01.
  if (!id || !at || localDateOf(*at) != localDateOf(now)) return std::nullopt;
  return DeskClaim{*at, *id};
}

FocusFile parseFocusFile(const Json& map, Moment now) {
  FocusFile file;
  const QString device = stringIn(map, "toestel").value_or(QStringLiteral("iphone"));

  file.session = sessionOf(map, device);
  // Counts from the start up to, but not including, 24 hours later: a session begun Monday 09:00
  // is dropped at Tuesday 09:00 sharp. One that starts after `now` is dropped too.
  if (file.session && (file.session->start > now || now >= file.session->start + kSessionSpan)) {
    file.session.reset();
  }
  if (file.session && device == QStringLiteral("mac")) {
    if (const auto beat = momentIn(map, "hartslag")) file.session = file.session->copyWith({.beat = *beat});
  }

  const auto keuze = map.find("keuze");
  if (keuze != map.end() && keuze->is_object()) {
    // A "keuze" object settles the matter: if its claim doesn't hold, the top-level keys are not
    // tried instead.
    file.claim = deskClaim(*keuze, now);
  } else if (!map.contains("sessie") && momentIn(map, "op")) {
    // A record without "keuze" and "sessie" can carry the choice in its own top-level keys.
    file.claim = deskClaim(map, now);
  }

  const auto adopted = map.find("overgenomen");
  if (adopted != map.end() && adopted->is_array()) {
    for (const Json& id : *adopted) {
      if (id.is_string()) file.adopted.insert(QString::fromStdString(id.get<std::string>()));
    }
  }

  const auto wissel = map.find("wissel");
  if (wissel != map.end() && wissel->is_object()) {
    const auto session = stringIn(*wissel, "sessie");
    const auto at = momentIn(*wissel, "op");
    const auto id = wissel->find("vakId");
    // An absent or null "vakId" is a valid request without a course, but a number or object there
    // voids the request. stringIn gives none in all these cases, so the difference has to be
    // settled here.
    const bool idFits = id == wissel->end() || id->is_null() || id->is_string();
    if (session && at && idFits) {
      file.switchRequest = SwitchRequest{*at, stringIn(*wissel, "vakId"), *session};
    }
  }

  const auto stop = map.find("stop");
  if (stop != map.end()) {
    // A single stop written without a list is read as a list of one.
    const Json list = stop->is_array() ? *stop : Json::array({*stop});
    for (const Json& entry : list) {
      if (!entry.is_object()) continue;
      const auto session = stringIn(entry, "sessie");
      const auto op = entry.find("op");
      if (!session || session->isEmpty() || op == entry.end() || !op->is_number()) continue;
      const auto ms = roundedMillis(*op);
      // An entry without a usable session id or with a moment of zero or less is skipped, and the
      // entries after it are still read.
      if (!ms || *ms <= 0) continue;
      file.stops.push_back(FreedSession{momentOfMillis(*ms), *session});
    }
  }
  return file;
}

}  // namespace vamsu::app
