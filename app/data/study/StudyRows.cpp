/*
 * Turns stored study rows into typed records, and refuses a row with RowError when a required
 * column is missing or a value cannot be read. A fromRow starts with a record at its defaults and
 * hands the row to Columns, which finds each column by name, has the reader for the field's type
 * check and convert it, and writes the field; StudySession calls the readers itself. A refusal
 * leaves by exception, so a caller gets a complete record or none. Records copy what they take and
 * keep no view into the row. Two things outlive a call: the set of refusals already told, behind a
 * mutex, and a cache of short texts per thread.
 */
#include "app/data/study/StudyRows.h"

#include <QStringList>

#include <array>
#include <functional>
#include <cmath>
#include <cstdio>
#include <limits>
#include <mutex>
#include <set>
#include <string>

#include "app/data/focusmodel/Moment.h"
#include "app/data/study/StudyJson.h"
#include "app/data/study/StudyRow.h"
#include "app/data/study/StudyTime.h"
#include "platform/json/Json.h"

namespace vamsu::app {

// Keeps a process-wide set of what was told, keyed by table, id and message. One row can thus be
// told twice when it fails for two different reasons, while rows without an id share "?" and are
// told once together for the same table and message.
void reportUnreadableRow(std::string_view table, const StudyRow& row, const RowError& error) {
  static std::mutex mutex;
  static std::set<std::string> told;
  std::string id = "?";
  // Uses find rather than the row's index operator because only find tells an absent id, shown as
  // "?", from a null one, shown as null.
  if (const auto value = row.find("id")) id = value->isText() ? std::string(value->text()) : value->json().dump();
  // Cut: the id comes from the file, and may be anything.
  if (id.size() > 80) {
    id.resize(80);
    id += "…";
  }
  std::string key = std::string(table) + '\n' + id + '\n' + error.what();
  {
    // The lock covers only the shared set; the printing below needs no lock of its own. Testing
    // and inserting are one step, so of two threads with the same refusal exactly one goes on to
    // print.
    const std::lock_guard guard(mutex);
    if (!told.insert(std::move(key)).second) return;
  }
  // The table name is a view that need not end in a zero byte, so its length is passed as the
  // precision, which printf takes as an int.
  std::fprintf(stderr, "TIRLU: a row of %.*s (id %s) is left out: %s\n", static_cast<int>(table.size()), table.data(),
               id.c_str(), error.what());
}

namespace {

// An absent column comes back as a null cell, which is why the readers below test only for null.
// The cell points into the row and must not outlive it.
Cell column(const StudyRow& row, const char* name) { return row[name]; }

QString qText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// A short text as a field holds it. Years of rows name a few dozen courses,
// kinds and sources over and over: the texts last read on this thread are
// kept, and a field of the same text shares the one already made (4.5 MB
// of the ten-year study's lists, at no cost in time that shows).
QString sharedText(std::string_view text) {
  // Both limits matter to the lookup below: kShort counts UTF-8 bytes, not characters, and longer
  // texts skip the cache, so one long note cannot push out a course name.
  constexpr std::size_t kShort = 24;
  constexpr std::size_t kKept = 256;
  if (text.size() > kShort) return qText(text);
  struct Kept {
    std::string text;
    QString made;
  };
  // One array per thread, so no lock is needed. Each text has a single possible slot, chosen by
  // its hash; two texts that fall on the same slot replace each other, which costs a new
  // conversion but never gives a wrong text.
  thread_local std::array<Kept, kKept> kept;
  Kept& slot = kept[std::hash<std::string_view>{}(text) % kKept];
  // An unused slot holds an empty text, which would match an empty column; the null test makes
  // such a slot get filled first. The text comparison is needed because different texts can share
  // a slot.
  if (slot.made.isNull() || slot.text != text) {
    slot.text.assign(text);
    slot.made = qText(text);
  }
  return slot.made;
}

[[noreturn]] void wrongKind(const char* name) {
  throw RowError(std::string("Column ") + name + " has a value of the wrong kind");
}

std::optional<QString> optText(const StudyRow& row, const char* name) {
  const Cell v = column(row, name);
  if (v.isNull()) return std::nullopt;
  if (!v.isText()) wrongKind(name);
  return sharedText(v.text());
}

// Only an absent or null column is missing here: an empty text is a value and passes.
QString reqText(const StudyRow& row, const char* name) {
  auto v = optText(row, name);
  if (!v) throw RowError(std::string("Column ") + name + " is missing");
  return *v;
}

// Cuts toward zero, so 2.9 gives 2 and -2.9 gives -2. The limits are tested before the cast
// because casting a double outside the range of int is undefined; infinities end at the limits
// too, and not-a-number gives 0.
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
  // The largest 64-bit integer has no exact double and would round up to 2^63, so the upper test
  // names 2^63 itself and includes it. The lower limit, -2^63, is exact and fits, so that test is
  // strict.
  const double t = std::trunc(d);
  // 2^63 is exact as a double; anything at or past it does not fit.
  if (t >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  if (t < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(t);
}

// Accepts all three number kinds and clamps instead of refusing: 3000000000 reads as 2147483647.
// Each kind is compared in its own type before narrowing, since a cast made first could turn a
// large value into a small or negative one.
std::optional<int> optInt(const StudyRow& row, const char* name) {
  const Cell v = column(row, name);
  if (v.isNull()) return std::nullopt;
  if (!v.isNumber()) wrongKind(name);
  if (v.isFloating()) return wholePart(v.floating());
  if (v.kind() == Cell::Kind::whole) {
    // Compared as unsigned: a value above the signed 64-bit range would turn negative if it were
    // converted first.
    if (v.whole() > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(v.whole());
  }
  const std::int64_t i = v.integer();
  if (i > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (i < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(i);
}

int reqInt(const StudyRow& row, const char* name) {
  auto v = optInt(row, name);
  if (!v) throw RowError(std::string("Column ") + name + " is missing");
  return *v;
}

std::optional<double> numberOf(const Cell& value) {
  if (value.isNull()) return std::nullopt;
  if (!value.isNumber()) throw RowError("Not a number");
  return value.number();
}

// The kind is checked here first so that the error names the column; numberOf knows no name and
// says only that the value is not a number.
std::optional<double> optNum(const StudyRow& row, const char* name) {
  const Cell v = column(row, name);
  if (!v.isNull() && !v.isNumber()) wrongKind(name);
  return numberOf(v);
}

std::optional<bool> optBool(const StudyRow& row, const char* name) {
  const Cell v = column(row, name);
  if (v.isNull()) return std::nullopt;
  if (!v.isBoolean()) wrongKind(name);
  return v.boolean();
}

// Unlike optBool, never refuses the row: a text "true", the number 1, null and an absent column
// all read as false.
bool exactlyTrue(const StudyRow& row, const char* name) {
  const Cell v = column(row, name);
  return v.isBoolean() && v.boolean();
}

// Keeps a real false apart from no answer, and gives none for a value of another kind where
// optBool would throw.
std::optional<bool> realBool(const StudyRow& row, const char* name) {
  const Cell v = column(row, name);
  if (!v.isBoolean()) return std::nullopt;
  return v.boolean();
}

// Declared ahead for the named-column readers that follow. These three take a bare cell, so the
// public parse functions can use them too; their errors therefore carry the value or its kind, but
// no column name.
std::optional<QDate> dateOf(const Cell& value);
std::optional<QDateTime> stampOf(const Cell& value);
std::optional<int> timeOf(const Cell& value);

std::optional<QDate> optDate(const StudyRow& row, const char* name) { return dateOf(column(row, name)); }

QDate reqDate(const StudyRow& row, const char* name) {
  auto v = optDate(row, name);
  if (!v) throw RowError(std::string("Column ") + name + " is missing");
  return *v;
}

std::optional<QDateTime> optStamp(const StudyRow& row, const char* name) { return stampOf(column(row, name)); }

QDateTime reqStamp(const StudyRow& row, const char* name) {
  auto v = optStamp(row, name);
  if (!v) throw RowError(std::string("Column ") + name + " is missing");
  return *v;
}

std::optional<int> optTime(const StudyRow& row, const char* name) { return timeOf(column(row, name)); }

// The text form of any value, as an id column of logged study time is read.
std::optional<QString> anyText(const Cell& v) {
  if (v.isNull()) return std::nullopt;
  if (v.isText()) return qText(v.text());
  if (v.isNumber()) return QString::fromStdString(numberText(v));
  if (v.isBoolean()) return QString::fromLatin1(v.boolean() ? "true" : "false");
  // Every other kind has returned by now, so the cell holds a list or an object and nested() may
  // be followed.
  return QString::fromStdString(encodeJson(v.nested()));
}

// The shared base of stampOf, dateOf and a session's moments. Null gives none; a text that
// parseMoment cannot read refuses the row.
std::optional<std::int64_t> stampMillis(const Cell& value) {
  if (value.isNull()) return std::nullopt;
  if (!value.isText()) throw RowError("A moment is not a text");
  const auto micros = parseMoment(value.text());
  if (!micros) throw RowError("Not a moment: " + std::string(value.text()));
  // Rounds down on both sides of the epoch, where plain division would round negatives up toward
  // zero. For -1500 microseconds: (1500 + 999) / 1000 is 2, so the result is -2 milliseconds;
  // -1000 gives exactly -1.
  return *micros >= 0 ? *micros / 1000 : -((-*micros + 999) / 1000);
}

std::optional<QDateTime> stampOf(const Cell& value) {
  const std::optional<std::int64_t> ms = stampMillis(value);
  if (!ms) return std::nullopt;
  return QDateTime::fromMSecsSinceEpoch(*ms, Qt::LocalTime);
}

// The local day of the moment, found as a study session finds its own: no
// local QDateTime is made for it.
std::optional<QDate> dateOf(const Cell& value) {
  const std::optional<std::int64_t> ms = stampMillis(value);
  if (!ms) return std::nullopt;
  return localDateOf(momentOfMicros(*ms * 1000));
}

std::optional<int> timeOf(const Cell& value) {
  if (value.isNull()) return std::nullopt;
  if (!value.isText()) throw RowError("A time is not a text");
  // "08:30" gives 8 * 60 + 30 = 510. Parts after the second are ignored, so "08:30:15" gives 510
  // as well. A text without a colon leaves okMinutes false and is refused, as is a part that is
  // not a whole number.
  const QStringList parts = qText(value.text()).split(QLatin1Char(':'));
  bool okHours = false, okMinutes = false;
  const int hours = parts.value(0).toInt(&okHours);
  const int minutes = parts.size() > 1 ? parts[1].toInt(&okMinutes) : 0;
  if (!okHours || !okMinutes) throw RowError("Not a time: " + std::string(value.text()));
  // "99999999:00" has no minute of the day an int can hold: refused, not
  // wrapped.
  const std::int64_t total = std::int64_t{hours} * 60 + minutes;
  if (total > std::numeric_limits<int>::max() || total < std::numeric_limits<int>::min()) {
    throw RowError("Not a time: " + std::string(value.text()));
  }
  return static_cast<int>(total);
}

}  // namespace

// The cell made here views the JSON value only during the call; the results hold their own data.
std::optional<QDateTime> parseStamp(const Json& value) { return stampOf(Cell::of(value)); }
std::optional<QDate> parseDate(const Json& value) { return dateOf(Cell::of(value)); }
std::optional<int> parseTime(const Json& value) { return timeOf(Cell::of(value)); }
std::optional<double> parseNum(const Json& value) { return numberOf(Cell::of(value)); }

QString attemptName(int attempt) {
  switch (attempt) {
    case 1: return QStringLiteral("Eerste kans");
    case 2: return QStringLiteral("Herkansing");
    case 3: return QStringLiteral("Derde kans");
    case 4: return QStringLiteral("Vierde kans");
    default: return QString::number(attempt) + QStringLiteral("e kans");
  }
}

namespace {
// Indexed by the value of CourseStatus, so the order must stay that of the enum. A new status
// needs its text at the same place here and a higher loop bound in courseStatusFromDb.
const char* const kStatusTexts[] = {"not_started",     "busy",   "awaiting_result",
                                    "resit_needed",    "failed", "passed"};
}  // namespace

QString courseStatusText(CourseStatus status) {
  return QString::fromLatin1(kStatusTexts[static_cast<int>(status)]);
}

// An absent or unknown text reads as notStarted, so a status this code does not know does not cost
// the whole course row.
CourseStatus courseStatusFromDb(const std::optional<QString>& text) {
  if (text) {
    for (int i = 0; i < 6; ++i) {
      if (*text == QLatin1String(kStatusTexts[i])) return static_cast<CourseStatus>(i);
    }
  }
  return CourseStatus::notStarted;
}

namespace {

// One row's columns, each read into a field as the field's type reads it: a
// text, a whole number, a number, a date, a moment, a yes or no. `need`
// refuses a row without the column; `opt` leaves a field whose column is
// absent or null as it was (its default, or none); `time` reads a time of
// day, `flag` a yes that only a JSON true gives. A column of the wrong kind
// refuses the row. Columns are read in the order named, so the first one
// that fails is the one said.
class Columns {
 public:
  // Holds a reference to the row, so the row must live until the last call of the chain.
  explicit Columns(const StudyRow& row) : row_(row) {}

  const Columns& need(QString& field, const char* name) const { return set(field, reqText(row_, name)); }
  const Columns& need(int& field, const char* name) const { return set(field, reqInt(row_, name)); }
  const Columns& need(QDate& field, const char* name) const { return set(field, reqDate(row_, name)); }
  const Columns& need(QDateTime& field, const char* name) const { return set(field, reqStamp(row_, name)); }

  // For optional fields the result is assigned as it is, so an absent column sets the field to
  // none. Being exact matches and no templates, these overloads win over the template for plain
  // fields further down.
  const Columns& opt(std::optional<QString>& field, const char* name) const { return set(field, optText(row_, name)); }
  const Columns& opt(std::optional<int>& field, const char* name) const { return set(field, optInt(row_, name)); }
  const Columns& opt(std::optional<double>& field, const char* name) const { return set(field, optNum(row_, name)); }
  const Columns& opt(std::optional<bool>& field, const char* name) const { return set(field, optBool(row_, name)); }
  const Columns& opt(std::optional<QDate>& field, const char* name) const { return set(field, optDate(row_, name)); }
  const Columns& opt(std::optional<QDateTime>& field, const char* name) const {
    return set(field, optStamp(row_, name));
  }
  // A size: any number, cut to a whole one that 64 bits hold.
  const Columns& opt(std::optional<std::int64_t>& field, const char* name) const {
    // The size passes through a double, which holds whole numbers exactly up to 2^53.
    if (const auto size = optNum(row_, name)) field = wholeBytes(*size);
    return *this;
  }
  const Columns& opt(CourseStatus& field, const char* name) const {
    return set(field, courseStatusFromDb(optText(row_, name)));
  }
  template <typename T>
  const Columns& opt(T& field, const char* name) const {
    // Wraps a plain field's type in an optional and calls the overload for that, then writes only
    // when a value was found: Course's pass mark stays 5.75 without its column. A type with no
    // optional overload would pick this template again, nest without end and fail to compile.
    std::optional<T> value;
    opt(value, name);
    if (value) field = std::move(*value);
    return *this;
  }

  const Columns& time(std::optional<int>& field, const char* name) const { return set(field, optTime(row_, name)); }
  const Columns& flag(bool& field, const char* name) const { return set(field, exactlyTrue(row_, name)); }
  const Columns& flag(std::optional<bool>& field, const char* name) const { return set(field, realBool(row_, name)); }

 private:
  template <typename T, typename V>
  const Columns& set(T& field, V&& value) const {
    field = std::forward<V>(value);
    return *this;
  }

  const StudyRow& row_;
};

// The columns every item of a course starts with: its id, its course, its
// title and its kind.
template <typename Item>
Columns courseItem(const StudyRow& row, Item& item) {
  Columns columns(row);
  // The overload follows the field: a Task's kind is optional and becomes none when absent, while
  // an AgendaEvent or Doc keeps "other".
  columns.need(item.id, "id").opt(item.courseId, "course_id").need(item.title, "title").opt(item.kind, "kind");
  return columns;
}

}  // namespace

Program Program::fromRow(const StudyRow& row) {
  Program p;
  Columns(row).need(p.id, "id").need(p.name, "name").opt(p.institution, "institution").opt(p.totalEc, "total_ec")
      .opt(p.years, "years").opt(p.startDate, "start_date").opt(p.status, "status")
      .opt(p.registrationOpenDays, "registration_open_days").opt(p.registrationCloseDays, "registration_close_days")
      .opt(p.registrationUrl, "registration_url").flag(p.trees, "trees").opt(p.kind, "kind")
      .flag(p.generalMoved, "general_moved");
  return p;
}

Period Period::fromRow(const StudyRow& row) {
  Period p;
  Columns(row).need(p.id, "id").opt(p.programId, "program_id").need(p.number, "number")
      .need(p.name, "name").opt(p.startDate, "start_date").opt(p.endDate, "end_date")
      .opt(p.breakStart, "break_start").opt(p.breakEnd, "break_end");
  return p;
}

Course Course::fromRow(const StudyRow& row) {
  Course c;
  Columns(row).need(c.id, "id").opt(c.code, "code").need(c.name, "name").opt(c.shortName, "short_name")
      .opt(c.year, "year").opt(c.period, "period").opt(c.ec, "ec").opt(c.status, "status")
      .opt(c.assessment, "assessment").opt(c.nextStep, "next_step").opt(c.linkUrl, "link_url")
      .opt(c.folderPath, "folder_path").opt(c.color, "color").opt(c.finalGrade, "final_grade")
      .opt(c.finalAttempt, "final_attempt").opt(c.improvementAttempt, "improvement_attempt")
      .opt(c.passMark, "pass_mark").opt(c.notes, "notes").opt(c.weeklyGoal, "weekly_goal").opt(c.sort, "sort");
  return c;
}

// An item read without a kind keeps the default "exam" and so counts as one here.
bool GradeItem::isExam() const {
  return kind == QLatin1String("exam") || kind == QLatin1String("midterm") ||
         kind == QLatin1String("resit");
}

// Tests whether a weight is present, not its size: an item with weight 0 is not a requirement, and
// getsGrade is true for it.
bool GradeItem::isRequirement() const {
  return !weight && kind != QLatin1String("bonus") && !isExam();
}

bool GradeItem::getsGrade() const { return weight.has_value() || isExam(); }

// Narrower than isExam: a midterm is an exam but does not ask for registration by default.
bool GradeItem::registrationByDefault(const QString& kind) {
  return kind == QLatin1String("exam") || kind == QLatin1String("resit");
}

// Fields not copied go back to their defaults, so an item marked absent or passed comes back as
// neither. A new field that grade sums depend on has to be added here by hand.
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

// A passed value of the wrong kind refuses the row, while absent and registered, read with flag,
// become false instead.
GradeItem GradeItem::fromRow(const StudyRow& row) {
  GradeItem g;
  Columns(row).need(g.id, "id").need(g.courseId, "course_id").need(g.name, "name").opt(g.kind, "kind")
      .opt(g.weight, "weight").opt(g.grade, "grade").opt(g.passed, "passed").flag(g.absent, "absent")
      .opt(g.attempt, "attempt").opt(g.date, "date").opt(g.endDate, "end_date").time(g.startTime, "start_time")
      .time(g.endTime, "end_time").opt(g.location, "location").opt(g.notes, "notes").flag(g.registered, "registered")
      .opt(g.registrationRequired, "registration_required").opt(g.sort, "sort");
  return g;
}

Task Task::copy(const Task& source, bool done, const QDateTime& now) {
  Task t = source;
  t.done = done;
  t.doneAt = done ? std::optional<QDateTime>(source.doneAt.value_or(now)) : std::nullopt;
  return t;
}

Task Task::fromRow(const StudyRow& row) {
  Task t;
  courseItem(row, t).opt(t.priority, "priority").opt(t.dueDate, "due_date").opt(t.done, "done")
      .opt(t.doneAt, "done_at").opt(t.notes, "notes");
  return t;
}

AgendaEvent AgendaEvent::fromRow(const StudyRow& row) {
  AgendaEvent e;
  courseItem(row, e).need(e.date, "date").time(e.startTime, "start_time").time(e.endTime, "end_time")
      .opt(e.location, "location").opt(e.notes, "notes");
  return e;
}

Doc Doc::fromRow(const StudyRow& row) {
  Doc d;
  courseItem(row, d).opt(d.storagePath, "storage_path").opt(d.url, "url").opt(d.fileName, "file_name")
      .opt(d.sizeBytes, "size_bytes").opt(d.author, "author").opt(d.createdAt, "created_at");
  return d;
}

// Read without Columns because the id may be of any kind, or absent, and the moments stay as
// milliseconds. The statements run in order, so the first bad column decides the error.
StudySession StudySession::fromRow(const StudyRow& row) {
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

// An absent done stays none here, where Task and ExamPractice fall back to false.
Goal Goal::fromRow(const StudyRow& row) {
  Goal g;
  Columns(row).need(g.id, "id").need(g.date, "date").need(g.title, "title").opt(g.done, "done");
  return g;
}

WeekLog WeekLog::fromRow(const StudyRow& row) {
  WeekLog w;
  Columns(row).need(w.id, "id").need(w.weekStart, "week_start").opt(w.label, "label").opt(w.summary, "summary");
  return w;
}

ExamPractice ExamPractice::fromRow(const StudyRow& row) {
  ExamPractice e;
  Columns(row).need(e.id, "id").need(e.courseId, "course_id").need(e.examKey, "exam_key").opt(e.done, "done")
      .opt(e.grade, "grade").opt(e.doneAt, "done_at");
  return e;
}

Activity Activity::fromRow(const StudyRow& row) {
  Activity a;
  Columns(row).need(a.at, "at").need(a.actor, "actor").need(a.summary, "summary");
  return a;
}

}  // namespace vamsu::app
