#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/data/study/Study.h"

namespace vamsu::app {

// The study file "vamsu.json" and the pure operations on a study. None of
// these touch the disk or keep state; each answers a new study and leaves
// its input as it was, so a commit can still be refused after it was
// computed.

// The file could not be read as a study. The message is for logs only; the
// backend shows its own text.
class StudyFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// {"version": 1, "tables": {name: [row, …], …}}, indented by two spaces,
// without a final newline.
std::string encodeStudy(const Study& study);
// Fails with "Geen Vamsu-bestand" when the top value is not an object and
// "Geen tabellen" when "tables" is not an object; the version is not looked
// at.
Study parseStudy(std::string_view text);
std::optional<Study> tryParseStudy(const std::optional<std::string>& text);

bool keepsProgram(const Study& before, const Study& after);
// Whether a study may become the other: it keeps a programme when it had
// one, and at least half of its rows, counting the rows removed on purpose.
bool keepsStudy(const Study& before, const Study& after, std::size_t removed = 0);

Study insertRow(const Study& study, const std::string& table, const Json& row);
// None when the table or the row is not there.
std::optional<Study> updateRow(const Study& study, const std::string& table, std::string_view id,
                               const Json& values);
// Removes every row of the table with that id; a course takes its grade
// items and practice rows with it and leaves its tasks, events, documents
// and study sessions without a course. None when nothing was removed.
std::optional<StudyEdit> deleteRow(const Study& study, const std::string& table,
                                   std::string_view id);

// Study time without a known activity goes to the general activity; see
// the backend's dropGeneral.
std::optional<StudyEdit> withoutGeneral(const Study& study, const std::vector<QString>& names,
                                        const std::string& newId, bool move, const QString& name,
                                        const std::string& createdAt, const std::string& status);

// The tables offered to the assistant mailbox, courses without their
// folder.
Study forPostbus(const Study& study);

// The document without its "postbus" table (which holds the mailbox
// secret); the very text when there is none; none when it is not a JSON
// object.
std::optional<std::string> withoutSecret(std::string_view text);
// For text that is not JSON: every "secret" value emptied.
std::string scrubSecrets(std::string_view text);

// folder/name.json, or the first of name-2.json, name-3.json … that is free.
QString freePath(const QString& folder, const QString& name,
                 const std::function<bool(const QString&)>& taken);

// The last moment both copies agreed on, in microseconds since 1970.
std::optional<std::int64_t> splitMoment(const Study& local, const Study& cloud);
struct MergedCopy {
  std::size_t added = 0;
  Study tables;
};
// The local study plus the cloud rows created after the split moment.
MergedCopy mergeDeviceCopy(const Study& local, const Study& cloud);

}  // namespace vamsu::app
