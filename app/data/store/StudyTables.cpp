/*
 * Gives every table list its starting value and compares removed rows by content.
 */
#include "app/data/store/StudyTables.h"

#include "platform/json/Json.h"

namespace vamsu::app {
namespace {

template <typename T>
StoreList<T> emptyList() {
  // An empty list rather than a null pointer, so readers can dereference it before the first load:
  // canRemoveCourse then sees 0 courses and answers false.
  return std::make_shared<const std::vector<T>>();
}

}  // namespace

Removed::Removed(const Json& row, std::string table) : row(makeRow(row)), table(std::move(table)) {}

Removed::Removed(Row row, std::string table) : row(std::move(row)), table(std::move(table)) {}

// Two null rows are equal, and a null row never equals a real one; separate copies match when
// their contents do.
bool Removed::operator==(const Removed& other) const {
  return table == other.table && (row == other.row || (row && other.row && *row == *other.row));
}

StudyTables::StudyTables(QObject* parent)
    : QObject(parent),
      programs_(emptyList<Program>()),
      periods_(emptyList<Period>()),
      courses_(emptyList<Course>()),
      gradeItems_(emptyList<GradeItem>()),
      tasks_(emptyList<Task>()),
      events_(emptyList<AgendaEvent>()),
      documents_(emptyList<Doc>()),
      studySessions_(emptyList<StudySession>()),
      weekLogs_(emptyList<WeekLog>()),
      activity_(emptyList<Activity>()),
      examPractice_(emptyList<ExamPractice>()),
      goals_(emptyList<Goal>()) {}

}  // namespace vamsu::app
