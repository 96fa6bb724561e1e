#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "platform/json/JsonFwd.h"

namespace vamsu::app {

class StudyRow;

// A row that the reader of its table cannot take: a required column is
// missing or a value is of the wrong kind.
class RowError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Says on the error stream, once per row and process, that a row of
// `table` is left out of what the app shows because its reader refused it.
// The row itself stays in the study as it is.
void reportUnreadableRow(std::string_view table, const StudyRow& row, const RowError& error);

// The readers every row type uses. Absent and null read alike; a value of
// the wrong kind fails with RowError.
std::optional<QDateTime> parseStamp(const Json& value);  // in local time
std::optional<QDate> parseDate(const Json& value);
std::optional<int> parseTime(const Json& value);  // minutes since midnight
std::optional<double> parseNum(const Json& value);

// "Eerste kans", "Herkansing", "Derde kans", "Vierde kans", else "<n>e kans".
QString attemptName(int attempt);

struct Program {
  QString id, name;
  std::optional<QString> institution;
  std::optional<double> totalEc;
  int years = 1;
  std::optional<QDate> startDate;
  QString status = QStringLiteral("active");
  std::optional<int> registrationOpenDays, registrationCloseDays;
  std::optional<QString> registrationUrl;
  std::optional<bool> trees;
  std::optional<QString> kind;
  bool generalMoved = false;

  bool focusOnly() const { return kind == QStringLiteral("focus"); }
  static Program fromRow(const StudyRow& row);
};

struct Period {
  QString id;
  std::optional<QString> programId;
  int number = 0;
  QString name;
  std::optional<QDate> startDate, endDate, breakStart, breakEnd;

  static Period fromRow(const StudyRow& row);
};

enum class CourseStatus { notStarted, busy, awaiting, resit, failed, passed };
QString courseStatusText(CourseStatus status);
CourseStatus courseStatusFromDb(const std::optional<QString>& text);

struct Course {
  QString id;
  std::optional<QString> code;
  QString name;
  std::optional<QString> shortName;
  int year = 1;
  std::optional<int> period;
  std::optional<double> ec;
  CourseStatus status = CourseStatus::notStarted;
  std::optional<QString> assessment, nextStep, linkUrl, folderPath;
  int color = 0;
  std::optional<double> finalGrade;
  std::optional<int> finalAttempt, improvementAttempt;
  double passMark = 5.75;
  std::optional<QString> notes;
  std::optional<double> weeklyGoal;
  int sort = 0;

  static Course fromRow(const StudyRow& row);
};

struct GradeItem {
  QString id, courseId, name;
  QString kind = QStringLiteral("exam");
  std::optional<double> weight, grade;
  std::optional<bool> passed;
  bool absent = false;
  int attempt = 1;
  std::optional<QDate> date, endDate;
  std::optional<int> startTime, endTime;
  std::optional<QString> location, notes;
  bool registered = false;
  std::optional<bool> registrationRequired;
  int sort = 0;

  bool isExam() const;
  bool isRequirement() const;
  bool getsGrade() const;
  static bool registrationByDefault(const QString& kind);
  // The item with only its identity, weight, attempt and sort, and the
  // given grade: for what-if grades.
  GradeItem withGrade(std::optional<double> grade) const;
  static GradeItem fromRow(const StudyRow& row);
};

struct Task {
  QString id;
  std::optional<QString> courseId;
  QString title;
  std::optional<QString> kind;
  QString priority = QStringLiteral("medium");
  std::optional<QDate> dueDate;
  bool done = false;
  std::optional<QDateTime> doneAt;
  std::optional<QString> notes;

  // A copy ticked on or off: a new tick keeps an earlier moment or takes
  // `now`; taking the tick away clears it.
  static Task copy(const Task& source, bool done, const QDateTime& now);
  static Task fromRow(const StudyRow& row);
};

struct AgendaEvent {
  QString id;
  std::optional<QString> courseId;
  QString title;
  QString kind = QStringLiteral("other");
  QDate date;
  std::optional<int> startTime, endTime;
  std::optional<QString> location, notes;

  static AgendaEvent fromRow(const StudyRow& row);
};

struct Doc {
  QString id;
  std::optional<QString> courseId;
  QString title;
  QString kind = QStringLiteral("other");
  std::optional<QString> storagePath, url, fileName;
  std::optional<std::int64_t> sizeBytes;
  std::optional<QString> author;
  std::optional<QDateTime> createdAt;

  static Doc fromRow(const StudyRow& row);
};

struct StudySession {
  std::optional<QString> id;
  std::optional<QString> courseId;
  int minutes = 0;
  std::optional<QString> sessionId, source, taskId;
  // The two moments as read, in milliseconds since the epoch, not as local
  // QDateTimes: with no TZ set, Qt has the C library look at the system's
  // zone file again for every one, and a study of years holds a hundred
  // thousand of them.
  std::int64_t startedMs = 0;
  std::optional<std::int64_t> endedMs;

  // The local calendar day the session started on.
  QDate startedOn() const;

  static StudySession fromRow(const StudyRow& row);
};

struct Goal {
  QString id;
  QDate date;
  QString title;
  std::optional<bool> done;

  static Goal fromRow(const StudyRow& row);
};

struct WeekLog {
  QString id;
  QDate weekStart;
  std::optional<QString> label, summary;

  static WeekLog fromRow(const StudyRow& row);
};

struct ExamPractice {
  QString id, courseId, examKey;
  bool done = false;
  std::optional<double> grade;
  std::optional<QDateTime> doneAt;

  static ExamPractice fromRow(const StudyRow& row);
};

struct Activity {
  QDateTime at;
  QString actor, summary;

  static Activity fromRow(const StudyRow& row);
};

}  // namespace vamsu::app
