#include "app/data/study/StudyRows.h"

#include <QStringList>

#include <cmath>
#include <cstdio>
#include <limits>
#include <mutex>
#include <set>
#include <string>

#include "app/data/focusmodel/Moment.h"
#include "app/data/study/StudyJson.h"
#include "app/data/study/StudyTime.h"
#include "platform/json/Json.h"

namespace vamsu::app {

void reportUnreadableRow(std::string_view table, const Json& row, const RowError& error) {
  static std::mutex mutex;
  static std::set<std::string> told;
  std::string id = "?";
  if (row.is_object()) {
    if (const auto it = row.find("id"); it != row.end()) id = it->is_string() ? it->get<std::string>() : it->dump();
  }
  // Cut: the id comes from the file, and may be anything.
  if (id.size() > 80) id = id.substr(0, 80) + "…";
  std::string key = std::string(table) + '\n' + id + '\n' + error.what();
  {
    const std::lock_guard guard(mutex);
    if (!told.insert(std::move(key)).second) return;
  }
  std::fprintf(stderr, "TIRLU: a row of %.*s (id %s) is left out: %s\n", static_cast<int>(table.size()), table.data(),
               id.c_str(), error.what());
}

namespace {

const Json& column(const Json& row, const char* name) {
  static const Json absent;
  if (!row.is_object()) throw RowError("A row is not an object");
  const auto it = row.find(name);
  return it == row.end() ? absent : *it;
}

[[noreturn]] void wrongKind(const char* name) {
  throw RowError(std::string("Column ") + name + " has a value of the wrong kind");
}

std::optional<QString> optText(const Json& row, const char* name) {
  const Json& v = column(row, name);
  if (v.is_null()) return std::nullopt;
  if (!v.is_string()) wrongKind(name);
  return QString::fromStdString(v.get_ref<const std::string&>());
}

QString reqText(const Json& row, const char* name) {
  auto v = optText(row, name);
  if (!v) throw RowError(std::string("Column ") + name + " is missing");
  return *v;
}

int wholePart(double d) {
  if (std::isnan(d)) return 0;
  const double t = std::trunc(d);
  if (t >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (t <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(t);
}

// A size beyond what 64 bits hold is clamped, as whole numbers of the
// other columns are.
std::int64_t wholeBytes(double d) {
  if (std::isnan(d)) return 0;
  const double t = std::trunc(d);
  // 2^63 is exact as a double; anything at or past it does not fit.
  if (t >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  if (t < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(t);
}

std::optional<int> optInt(const Json& row, const char* name) {
  const Json& v = column(row, name);
  if (v.is_null()) return std::nullopt;
  if (!v.is_number()) wrongKind(name);
  if (v.is_number_float()) return wholePart(v.get<double>());
  const auto i = v.get<std::int64_t>();
  if (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
    return std::numeric_limits<int>::max();
  }
  if (i > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (i < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(i);
}

int reqInt(const Json& row, const char* name) {
  auto v = optInt(row, name);
  if (!v) throw RowError(std::string("Column ") + name + " is missing");
  return *v;
}

std::optional<double> optNum(const Json& row, const char* name) {
  try {
    return parseNum(column(row, name));
  } catch (const RowError&) {
    wrongKind(name);
  }
}

std::optional<bool> optBool(const Json& row, const char* name) {
  const Json& v = column(row, name);
  if (v.is_null()) return std::nullopt;
  if (!v.is_boolean()) wrongKind(name);
  return v.get<bool>();
}

bool exactlyTrue(const Json& row, const char* name) {
  const Json& v = column(row, name);
  return v.is_boolean() && v.get<bool>();
}

std::optional<bool> realBool(const Json& row, const char* name) {
  const Json& v = column(row, name);
  if (!v.is_boolean()) return std::nullopt;
  return v.get<bool>();
}

std::optional<QDate> optDate(const Json& row, const char* name) { return parseDate(column(row, name)); }

QDate reqDate(const Json& row, const char* name) {
  auto v = optDate(row, name);
  if (!v) throw RowError(std::string("Column ") + name + " is missing");
  return *v;
}

std::optional<QDateTime> optStamp(const Json& row, const char* name) {
  return parseStamp(column(row, name));
}

QDateTime reqStamp(const Json& row, const char* name) {
  auto v = optStamp(row, name);
  if (!v) throw RowError(std::string("Column ") + name + " is missing");
  return *v;
}

std::optional<int> optTime(const Json& row, const char* name) { return parseTime(column(row, name)); }

// The text form of any value, as an id column of logged study time is read.
std::optional<QString> anyText(const Json& v) {
  if (v.is_null()) return std::nullopt;
  if (v.is_string()) return QString::fromStdString(v.get_ref<const std::string&>());
  if (v.is_number()) return QString::fromStdString(numberText(v));
  if (v.is_boolean()) return QString::fromLatin1(v.get<bool>() ? "true" : "false");
  return QString::fromStdString(encodeJson(v));
}

}  // namespace

namespace {

std::optional<std::int64_t> stampMillis(const Json& value) {
  if (value.is_null()) return std::nullopt;
  if (!value.is_string()) throw RowError("A moment is not a text");
  const auto micros = parseMoment(value.get_ref<const std::string&>());
  if (!micros) throw RowError("Not a moment: " + value.get<std::string>());
  return *micros >= 0 ? *micros / 1000 : -((-*micros + 999) / 1000);
}

}  // namespace

std::optional<QDateTime> parseStamp(const Json& value) {
  const std::optional<std::int64_t> ms = stampMillis(value);
  if (!ms) return std::nullopt;
  return QDateTime::fromMSecsSinceEpoch(*ms, Qt::LocalTime);
}

// The local day of the moment, found as a study session finds its own: no
// local QDateTime is made for it.
std::optional<QDate> parseDate(const Json& value) {
  const std::optional<std::int64_t> ms = stampMillis(value);
  if (!ms) return std::nullopt;
  return localDateOf(momentOfMicros(*ms * 1000));
}

std::optional<int> parseTime(const Json& value) {
  if (value.is_null()) return std::nullopt;
  if (!value.is_string()) throw RowError("A time is not a text");
  const QStringList parts =
      QString::fromStdString(value.get_ref<const std::string&>()).split(QLatin1Char(':'));
  bool okHours = false, okMinutes = false;
  const int hours = parts.value(0).toInt(&okHours);
  const int minutes = parts.size() > 1 ? parts[1].toInt(&okMinutes) : 0;
  if (!okHours || !okMinutes) throw RowError("Not a time: " + value.get<std::string>());
  // "99999999:00" has no minute of the day an int can hold: refused, not
  // wrapped.
  const std::int64_t total = std::int64_t{hours} * 60 + minutes;
  if (total > std::numeric_limits<int>::max() || total < std::numeric_limits<int>::min()) {
    throw RowError("Not a time: " + value.get<std::string>());
  }
  return static_cast<int>(total);
}

std::optional<double> parseNum(const Json& value) {
  if (value.is_null()) return std::nullopt;
  if (!value.is_number()) throw RowError("Not a number");
  return value.get<double>();
}

QString attemptName(int attempt) {
  switch (attempt) {
    case 1: return QStringLiteral("Eerste kans");
    case 2: return QStringLiteral("Herkansing");
    case 3: return QStringLiteral("Derde kans");
    case 4: return QStringLiteral("Vierde kans");
    default: return QString::number(attempt) + QStringLiteral("e kans");
  }
}

Program Program::fromRow(const Json& row) {
  Program p;
  p.id = reqText(row, "id");
  p.name = reqText(row, "name");
  p.institution = optText(row, "institution");
  p.totalEc = optNum(row, "total_ec");
  p.years = optInt(row, "years").value_or(1);
  p.startDate = optDate(row, "start_date");
  p.status = optText(row, "status").value_or(QStringLiteral("active"));
  p.registrationOpenDays = optInt(row, "registration_open_days");
  p.registrationCloseDays = optInt(row, "registration_close_days");
  p.registrationUrl = optText(row, "registration_url");
  p.trees = realBool(row, "trees");
  p.kind = optText(row, "kind");
  p.generalMoved = exactlyTrue(row, "general_moved");
  return p;
}

Period Period::fromRow(const Json& row) {
  Period p;
  p.id = reqText(row, "id");
  p.programId = optText(row, "program_id");
  p.number = reqInt(row, "number");
  p.name = reqText(row, "name");
  p.startDate = optDate(row, "start_date");
  p.endDate = optDate(row, "end_date");
  p.breakStart = optDate(row, "break_start");
  p.breakEnd = optDate(row, "break_end");
  return p;
}

namespace {
const char* const kStatusTexts[] = {"not_started",     "busy",   "awaiting_result",
                                    "resit_needed",    "failed", "passed"};
}  // namespace

QString courseStatusText(CourseStatus status) {
  return QString::fromLatin1(kStatusTexts[static_cast<int>(status)]);
}

CourseStatus courseStatusFromDb(const std::optional<QString>& text) {
  if (text) {
    for (int i = 0; i < 6; ++i) {
      if (*text == QLatin1String(kStatusTexts[i])) return static_cast<CourseStatus>(i);
    }
  }
  return CourseStatus::notStarted;
}

Course Course::fromRow(const Json& row) {
  Course c;
  c.id = reqText(row, "id");
  c.code = optText(row, "code");
  c.name = reqText(row, "name");
  c.shortName = optText(row, "short_name");
  c.year = optInt(row, "year").value_or(1);
  c.period = optInt(row, "period");
  c.ec = optNum(row, "ec");
  c.status = courseStatusFromDb(optText(row, "status"));
  c.assessment = optText(row, "assessment");
  c.nextStep = optText(row, "next_step");
  c.linkUrl = optText(row, "link_url");
  c.folderPath = optText(row, "folder_path");
  c.color = optInt(row, "color").value_or(0);
  c.finalGrade = optNum(row, "final_grade");
  c.finalAttempt = optInt(row, "final_attempt");
  c.improvementAttempt = optInt(row, "improvement_attempt");
  c.passMark = optNum(row, "pass_mark").value_or(5.75);
  c.notes = optText(row, "notes");
  c.weeklyGoal = optNum(row, "weekly_goal");
  c.sort = optInt(row, "sort").value_or(0);
  return c;
}

bool GradeItem::isExam() const {
  return kind == QLatin1String("exam") || kind == QLatin1String("midterm") ||
         kind == QLatin1String("resit");
}

bool GradeItem::isRequirement() const {
  return !weight && kind != QLatin1String("bonus") && !isExam();
}

bool GradeItem::getsGrade() const { return weight.has_value() || isExam(); }

bool GradeItem::registrationByDefault(const QString& kind) {
  return kind == QLatin1String("exam") || kind == QLatin1String("resit");
}

GradeItem GradeItem::withGrade(std::optional<double> newGrade) const {
  GradeItem g;
  g.id = id;
  g.courseId = courseId;
  g.name = name;
  g.kind = kind;
  g.weight = weight;
  g.attempt = attempt;
  g.sort = sort;
  g.grade = newGrade;
  return g;
}

GradeItem GradeItem::fromRow(const Json& row) {
  GradeItem g;
  g.id = reqText(row, "id");
  g.courseId = reqText(row, "course_id");
  g.name = reqText(row, "name");
  g.kind = optText(row, "kind").value_or(QStringLiteral("exam"));
  g.weight = optNum(row, "weight");
  g.grade = optNum(row, "grade");
  g.passed = optBool(row, "passed");
  g.absent = exactlyTrue(row, "absent");
  g.attempt = optInt(row, "attempt").value_or(1);
  g.date = optDate(row, "date");
  g.endDate = optDate(row, "end_date");
  g.startTime = optTime(row, "start_time");
  g.endTime = optTime(row, "end_time");
  g.location = optText(row, "location");
  g.notes = optText(row, "notes");
  g.registered = exactlyTrue(row, "registered");
  g.registrationRequired = optBool(row, "registration_required");
  g.sort = optInt(row, "sort").value_or(0);
  return g;
}

Task Task::copy(const Task& source, bool done, const QDateTime& now) {
  Task t = source;
  t.done = done;
  t.doneAt = done ? std::optional<QDateTime>(source.doneAt.value_or(now)) : std::nullopt;
  return t;
}

Task Task::fromRow(const Json& row) {
  Task t;
  t.id = reqText(row, "id");
  t.courseId = optText(row, "course_id");
  t.title = reqText(row, "title");
  t.kind = optText(row, "kind");
  t.priority = optText(row, "priority").value_or(QStringLiteral("medium"));
  t.dueDate = optDate(row, "due_date");
  t.done = optBool(row, "done").value_or(false);
  t.doneAt = optStamp(row, "done_at");
  t.notes = optText(row, "notes");
  return t;
}

AgendaEvent AgendaEvent::fromRow(const Json& row) {
  AgendaEvent e;
  e.id = reqText(row, "id");
  e.courseId = optText(row, "course_id");
  e.title = reqText(row, "title");
  e.kind = optText(row, "kind").value_or(QStringLiteral("other"));
  e.date = reqDate(row, "date");
  e.startTime = optTime(row, "start_time");
  e.endTime = optTime(row, "end_time");
  e.location = optText(row, "location");
  e.notes = optText(row, "notes");
  return e;
}

Doc Doc::fromRow(const Json& row) {
  Doc d;
  d.id = reqText(row, "id");
  d.courseId = optText(row, "course_id");
  d.title = reqText(row, "title");
  d.kind = optText(row, "kind").value_or(QStringLiteral("other"));
  d.storagePath = optText(row, "storage_path");
  d.url = optText(row, "url");
  d.fileName = optText(row, "file_name");
  if (auto size = optNum(row, "size_bytes")) d.sizeBytes = wholeBytes(*size);
  d.author = optText(row, "author");
  d.createdAt = optStamp(row, "created_at");
  return d;
}

StudySession StudySession::fromRow(const Json& row) {
  StudySession s;
  s.id = anyText(column(row, "id"));
  s.courseId = optText(row, "course_id");
  const std::optional<std::int64_t> started = stampMillis(column(row, "started_at"));
  if (!started) throw RowError("Column started_at is missing");
  s.startedMs = *started;
  s.minutes = reqInt(row, "minutes");
  s.sessionId = optText(row, "session_id");
  s.source = optText(row, "source");
  s.taskId = optText(row, "task_id");
  s.endedMs = stampMillis(column(row, "ended_at"));
  return s;
}

QDate StudySession::startedOn() const { return localDateOf(momentOfMicros(startedMs * 1000)); }

Goal Goal::fromRow(const Json& row) {
  Goal g;
  g.id = reqText(row, "id");
  g.date = reqDate(row, "date");
  g.title = reqText(row, "title");
  g.done = optBool(row, "done");
  return g;
}

WeekLog WeekLog::fromRow(const Json& row) {
  WeekLog w;
  w.id = reqText(row, "id");
  w.weekStart = reqDate(row, "week_start");
  w.label = optText(row, "label");
  w.summary = optText(row, "summary");
  return w;
}

ExamPractice ExamPractice::fromRow(const Json& row) {
  ExamPractice e;
  e.id = reqText(row, "id");
  e.courseId = reqText(row, "course_id");
  e.examKey = reqText(row, "exam_key");
  e.done = optBool(row, "done").value_or(false);
  e.grade = optNum(row, "grade");
  e.doneAt = optStamp(row, "done_at");
  return e;
}

Activity Activity::fromRow(const Json& row) {
  Activity a;
  a.at = reqStamp(row, "at");
  a.actor = reqText(row, "actor");
  a.summary = reqText(row, "summary");
  return a;
}

}  // namespace vamsu::app
