#pragma once

#include <QString>

#include <optional>

#include "app/data/focusmodel/Moment.h"
#include "app/data/lockmodel/ZuveziState.h"

namespace vamsu::app {

// One do-not-disturb command: off, on, or on until a moment. Its text is
// what the desktop (or the user's shortcut) is given: "uit", "aan" or
// "aan|" and the stamp.
struct DndCommand {
  bool on = false;
  std::optional<Moment> until;

  QString text() const;
  QString url() const;
  QString debugText() const { return QStringLiteral("DndCommand(") + text() + QLatin1Char(')'); }
  bool operator==(const DndCommand&) const = default;
};

// What was last sent, as kept under "nietStoren".
struct DndRecord {
  bool on = false;
  std::optional<QString> session;
  std::optional<std::int64_t> until;  // ms since 1970

  // None unless an object; "aan" only when exactly true.
  static std::optional<DndRecord> read(const std::optional<Json>& stored);
  Json toJson(bool failed) const;
  bool operator==(const DndRecord&) const = default;
};

// The pure decisions of do-not-disturb during a locked session.
namespace DndRules {

// The run address of the user's shortcut with a command text.
QString runUrl(const QString& command);
inline QString createUrl() { return QStringLiteral("shortcuts://create-shortcut"); }
// Percent-encoding of a URI component.
QString encode(const QString& text);
// "2025-03-04T16:20:00+01:00" in local time.
QString stamp(Moment moment);
// A locked session runs, not on a break, before its end.
bool wanted(const ZuveziState& state, Moment now);
// The earliest of the release, the stop and the 24-hour cap.
std::optional<Moment> until(const ZuveziState& state);
// "sessieId", or "tik-" and the start in ms; none without an active start.
std::optional<QString> sessionOf(const ZuveziState& state);
// What to send now, if anything.
std::optional<DndCommand> next(std::optional<bool> previousWanted, Moment now, const std::optional<DndRecord>& record,
                               const std::optional<QString>& session, bool option, std::optional<Moment> until,
                               bool wanted);

}  // namespace DndRules
}  // namespace vamsu::app
