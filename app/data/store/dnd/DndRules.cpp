/*
 * Works out which do-not-disturb command fits a lock state, and converts commands and their stored
 * record to and from text and JSON. wanted, sessionOf and until each read a ZuveziState; next
 * weighs their results against the last record, and DndCommand renders the outcome as text or as a
 * shortcut address. Nothing here remembers earlier calls or reads the clock, so the caller passes
 * in the time and the previous answer.
 */
#include "app/data/store/dnd/DndRules.h"

#include <QDateTime>

#include <cmath>

#include "app/data/focusmodel/Millis.h"
#include "platform/json/Json.h"

namespace vamsu::app {

QString DndCommand::text() const {
  if (!on) return QStringLiteral("uit");
  if (!until) return QStringLiteral("aan");
  return QStringLiteral("aan|") + DndRules::stamp(*until);
}

QString DndCommand::url() const { return DndRules::runUrl(text()); }

std::optional<DndRecord> DndRecord::read(const std::optional<Json>& stored) {
  if (!stored || !stored->is_object()) return std::nullopt;
  DndRecord r;
  const Json& j = *stored;
  if (const auto it = j.find("aan"); it != j.end() && it->is_boolean()) r.on = it->get<bool>();
  if (const auto it = j.find("sessie"); it != j.end() && it->is_string()) {
    r.session = QString::fromStdString(it->get<std::string>());
  }
  if (const auto it = j.find("tot"); it != j.end() && it->is_number()) {
    const double v = std::round(it->get<double>());
    // Below 2^53, about 9.007e15, a double holds whole numbers exactly and the cast fits. Larger
    // values and NaN fail the test and leave until empty.
    if (std::abs(v) < 9e15) r.until = std::int64_t(v);
  }
  return r;
}

Json DndRecord::toJson(bool failed) const {
  Json j = Json::object({{"aan", on}});
  if (session) j["sessie"] = session->toStdString();
  if (until) j["tot"] = *until;
  if (failed) j["fout"] = true;
  return j;
}

namespace DndRules {

QString encode(const QString& text) {
  // These signs stay as they are; the | and + of a stamp become %7C and %2B, so a stamp arrives
  // whole inside the address.
  static const QByteArray keep = QByteArrayLiteral("-_.!~*'()");
  return QString::fromLatin1(text.toUtf8().toPercentEncoding(keep));
}

QString runUrl(const QString& command) {
  return QStringLiteral("shortcuts://x-callback-url/run-shortcut?name=") + encode(QStringLiteral("TIRLU Niet storen")) +
         QStringLiteral("&input=text&text=") + encode(command) + QStringLiteral("&x-success=") +
         encode(QStringLiteral("tirlu://dnd-ok")) + QStringLiteral("&x-error=") +
         encode(QStringLiteral("tirlu://dnd-fout")) + QStringLiteral("&x-cancel=") +
         encode(QStringLiteral("tirlu://dnd-terug"));
}

QString stamp(Moment moment) {
  const QDateTime local = QDateTime::fromMSecsSinceEpoch(floorMillis(moment));
  const int offsetMinutes = local.offsetFromUtc() / 60;
  // The sign is written apart, since dividing a negative offset would put a minus in both parts:
  // -210 minutes gives -03:30.
  const int a = std::abs(offsetMinutes);
  return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + (offsetMinutes < 0 ? u'-' : u'+') +
         QStringLiteral("%1:%2").arg(a / 60, 2, 10, QLatin1Char('0')).arg(a % 60, 2, 10, QLatin1Char('0'));
}

std::optional<Moment> until(const ZuveziState& state) {
  if (!state.start) return std::nullopt;
  Moment end = later(*state.start, kDay);
  if (state.releaseAt && *state.releaseAt < end) end = *state.releaseAt;
  if (state.stopAt && *state.stopAt < end) end = *state.stopAt;
  return end;
}

bool wanted(const ZuveziState& state, Moment now) {
  if (!state.nfc || !state.active || !state.locked || !state.start) return false;
  for (const FocusBreak& b : state.breaks) {
    // The end is exclusive: with a break from 10:00 to 10:15, do-not-disturb is wanted again at
    // 10:15 sharp.
    if (b.start <= now && now < b.end) return false;
  }
  const auto end = until(state);
  return !end || now < *end;
}

std::optional<QString> sessionOf(const ZuveziState& state) {
  if (!state.active || !state.start) return std::nullopt;
  if (state.sessionId) return state.sessionId;
  return QStringLiteral("tik-") + QString::number(floorMillis(*state.start));
}

std::optional<DndCommand> next(std::optional<bool> previousWanted, Moment now, const std::optional<DndRecord>& record,
                               const std::optional<QString>& session, bool option, std::optional<Moment> until,
                               bool wanted) {
  // An on record whose until has passed counts as off, so no off command follows it.
  const bool active = record && record->on && (!record->until || *record->until > floorMillis(now));
  if (!option || !wanted || !session) {
    if (active) return DndCommand{false, std::nullopt};
    return std::nullopt;
  }
  const bool same = record && record->session == session;
  if (active) {
    if (same) return std::nullopt;
    return DndCommand{true, until};
  }
  // A session already on record is switched on again only after wanted was last seen false, as
  // after a break. An empty previousWanted is not false, so an unknown past sends nothing, and
  // neither does a failed try while wanted stays true.
  if (same && previousWanted != false) return std::nullopt;
  return DndCommand{true, until};
}

}  // namespace DndRules
}  // namespace vamsu::app
