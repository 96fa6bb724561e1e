/*
 * Decides whether one assistant operation may change the study and, if so, builds the new tables.
 * applyOp calls apply, which checks the operation's own fields, looks for its id in the activity
 * rows and lets planFor choose a planner by tool name. A planner only reads the tables and returns
 * an Insert, an Update or a bare outcome. apply alone turns a plan into rows, on a copy of the
 * study, and adds the activity row by which a repeat of the operation is recognised. Most
 * arguments are judged by tables of rules, and several later steps read values on the strength of
 * those checks, so the checks must stay first.
 */
#include "app/data/postbus/ApplyOp.h"

#include <QDate>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <regex>
#include <set>
#include <utility>
#include <variant>
#include <vector>

#include "app/data/study/StudyRows.h"
#include "app/data/study/StudyTime.h"
#include "platform/json/Json.h"

namespace vamsu::app {
namespace {

// ---- The value rules: each answers whether one value may be stored. ----

using Rule = std::function<bool(const Json&)>;
using Rules = std::vector<std::pair<std::string, Rule>>;

// True for an empty string too, as all_of holds on an empty range. The unsigned char matters:
// isspace is undefined for the negative values a plain char can have in UTF-8 text.
bool isBlank(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

// Needs at least one character that is not white space, whereas textOrNull also takes an empty
// string.
bool text(const Json& v) { return v.is_string() && !isBlank(v.get_ref<const std::string&>()); }
bool textOrNull(const Json& v) { return v.is_null() || v.is_string(); }

// The fixed ten-character form is also what lets span compare two dates as plain text.
bool date(const Json& v) {
  static const std::regex pattern(R"(^\d{4}-\d{2}-\d{2}$)");
  if (!v.is_string()) return false;
  const std::string& s = v.get_ref<const std::string&>();
  if (!std::regex_match(s, pattern)) return false;
  // Written back the same, so a 30th of February is no date.
  const QDate d = QDate::fromString(QString::fromStdString(s), QStringLiteral("yyyy-MM-dd"));
  return d.isValid() && dbDate(d).toStdString() == s;
}
bool dateOrNull(const Json& v) { return v.is_null() || date(v); }

// The hour may have one digit and seconds may follow, so "9:05" and "09:05:30" both pass. Times
// therefore cannot be ordered as text; minutesOf converts them first.
bool time(const Json& v) {
  static const std::regex pattern(R"(^([01]?\d|2[0-3]):[0-5]\d(:[0-5]\d)?$)");
  return v.is_string() && std::regex_match(v.get_ref<const std::string&>(), pattern);
}
bool timeOrNull(const Json& v) { return v.is_null() || time(v); }

bool moment(const Json& v) { return v.is_string() && parseMoment(v.get_ref<const std::string&>()).has_value(); }

// Both bounds are included. A number written as text fails, as does a boolean.
Rule number(double min, double max) {
  return [min, max](const Json& v) {
    if (!v.is_number()) return false;
    const double x = v.get<double>();
    return std::isfinite(x) && min <= x && x <= max;
  };
}
// Whole numbers from 1 up to and including max. Only the value counts, so 3.0 passes and 3.5 does
// not. `in` has to run first: it makes sure the value is a number before it is read as one.
Rule whole(double max) {
  return [in = number(1, max)](const Json& v) { return in(v) && v.get<double>() == std::round(v.get<double>()); };
}
bool boolOrNull(const Json& v) { return v.is_null() || v.is_boolean(); }
bool boolean(const Json& v) { return v.is_boolean(); }
bool isFalse(const Json& v) { return v.is_boolean() && !v.get<bool>(); }

// Both a scheme and a host are needed, so a relative path or a mailto address is refused. The
// trimming serves this check only; the value itself is not altered.
bool http(const Json& v) {
  if (!v.is_string()) return false;
  const QUrl url(QString::fromStdString(v.get<std::string>()).trimmed(), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
         !url.host().isEmpty();
}

// The names are copied into a set that the rule owns, because the rule outlives the initializer
// list it was made from.
Rule oneOf(std::initializer_list<const char*> names) {
  std::set<std::string> set(names.begin(), names.end());
  return [set](const Json& v) { return v.is_string() && set.contains(v.get<std::string>()); };
}
// Lets an explicit null through. Whether the key may be left out is another matter, settled by the
// required list in fits.
Rule orNull(Rule rule) {
  return [rule](const Json& v) { return v.is_null() || rule(v); };
}
// Compares with the text of status values 0 to 5, so the accepted words follow courseStatusText.
// The bound has to grow with the enum, or a new status would be refused here.
bool courseStatus(const Json& v) {
  if (!v.is_string()) return false;
  for (int i = 0; i < 6; ++i) {
    if (courseStatusText(static_cast<CourseStatus>(i)).toStdString() == v.get_ref<const std::string&>()) return true;
  }
  return false;
}
bool anyNumberOrNull(const Json& v) { return v.is_null() || v.is_number(); }

// Shared by adding and updating a test. It has no "id" or "course_id", so an update that tries to
// renumber a test or move it to another course is refused by fits.
const Rules& testFields() {
  static const Rules rules{
      {"name", text},
      {"kind", oneOf({"exam", "midterm", "resit", "assignment", "lab", "bonus", "other"})},
      {"weight", orNull(number(0, 100))},
      {"attempt", whole(9)},
      {"date", dateOrNull},
      {"end_date", dateOrNull},
      {"start_time", timeOrNull},
      {"end_time", timeOrNull},
      {"location", textOrNull},
      {"notes", textOrNull},
      {"registered", boolean},
      {"registration_required", boolOrNull},
  };
  return rules;
}

// Takes the base rules by value, so the shared static list it is called with stays as it was.
Rules with(Rules rules, std::initializer_list<std::pair<std::string, Rule>> more) {
  rules.insert(rules.end(), more.begin(), more.end());
  return rules;
}

const Rules& taskRules() {
  static const Rules rules{
      {"id", text},
      {"title", text},
      {"course_id", orNull(text)},
      {"due_date", dateOrNull},
      {"priority", oneOf({"high", "medium", "low"})},
      {"kind", orNull(oneOf({"study", "exercises", "admin", "review"}))},
      {"notes", textOrNull},
      {"done", isFalse},  // a new task cannot be created done
  };
  return rules;
}

const Rules& eventRules() {
  static const Rules rules{
      {"id", text},
      {"title", text},
      {"date", date},
      {"start_time", timeOrNull},
      {"end_time", timeOrNull},
      {"location", textOrNull},
      {"kind", oneOf({"lecture", "practice", "lab", "exam", "study", "other"})},
      {"course_id", orNull(text)},
      {"notes", textOrNull},
  };
  return rules;
}

// "sort" can be given only when a test is created, since updateTest checks against testFields
// alone.
const Rules& addTestRules() {
  static const Rules rules = with(testFields(), {{"id", text}, {"course_id", text}, {"sort", anyNumberOrNull}});
  return rules;
}

// A session lasts from 1 to 1440 minutes, one full day; 0 is refused.
const Rules& studyTimeRules() {
  static const Rules rules{
      {"id", text},
      {"course_id", orNull(text)},
      {"started_at", moment},
      {"minutes", whole(1440)},
      {"note", textOrNull},
  };
  return rules;
}

// ---- Plans ----

struct Insert {
  std::string table;
  Json row;
};
struct Update {
  std::string table;
  Json id;
  Json changes;
};
using Plan = std::variant<Insert, Update, OpOutcome>;  // an outcome: missing, done or skipped

// Null pointer means the key is missing; a key holding null gives a pointer to that null. The
// pointer is good only while the object lives unchanged.
const Json* field(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// A column of a stored row, as the arguments' values compare; none when
// the row has no such column.
std::optional<Json> column(const StudyRow& row, const char* key) {
  const std::optional<Cell> cell = row.find(key);
  return cell ? std::optional<Json>(cell->json()) : std::nullopt;
}

// Ids are compared as JSON values, so the text "5" and the number 5 are different ids.
bool hasRowWithId(const Study& tables, const std::string& table, const Json& id) {
  const Rows& rows = tables.rows(table);
  return std::any_of(rows.begin(), rows.end(), [&](const Row& r) {
    const auto own = column(*r, "id");
    return own && *own == id;
  });
}

// Checks both ways: every required key is there, and every key given has a rule that accepts its
// value. A task with an extra "color" is refused as a whole, not stored without it. A required key
// holding null passes the first loop and is left to its rule.
bool fits(const Json& args, const Rules& rules, std::initializer_list<const char*> required) {
  for (const char* key : required) {
    if (!args.contains(key)) return false;
  }
  for (const auto& item : args.items()) {
    const std::string& key = item.key();
    const auto rule = std::find_if(rules.begin(), rules.end(), [&key](const auto& r) { return r.first == key; });
    if (rule == rules.end() || !rule->second(item.value())) return false;
  }
  return true;
}

// Exactly these keys. Equal size plus every key present leaves no room for an extra one, as long
// as the list names no key twice.
bool sameKeys(const Json& args, std::initializer_list<const char*> keys) {
  if (args.size() != keys.size()) return false;
  return std::all_of(keys.begin(), keys.end(), [&](const char* k) { return args.contains(k); });
}

bool isNullOr(const Json& object, const char* key) {
  const Json* v = field(object, key);
  return !v || v->is_null();
}

// An end date not before its start, when there is one.
bool span(const Json& row) {
  if (isNullOr(row, "end_date")) return true;
  const Json* from = field(row, "date");
  const Json* to = field(row, "end_date");
  // For yyyy-MM-dd text, order as text is order in time: "2024-05-09" comes before "2024-05-10".
  // Equal dates pass, and an end date without a start date fails.
  return from && from->is_string() && to->is_string() && to->get<std::string>() >= from->get<std::string>();
}

// Needs a text that passed the time rule. "9:05:30" gives 9 * 60 + 5 = 545; seconds are dropped.
int minutesOf(const std::string& time) {
  const auto colon = time.find(':');
  return std::stoi(time.substr(0, colon)) * 60 + std::stoi(time.substr(colon + 1, 2));
}

Plan insert(const Study& tables, const std::string& table, const Json& args, const Rules& rules,
            std::initializer_list<const char*> required, const std::function<bool(const Json&)>& extra = nullptr) {
  const Json* id = field(args, "id");
  if (!id || !text(*id)) return OpOutcome::skipped;
  // Asked before the other checks, so repeating an insert answers done even if its course has been
  // removed since.
  if (hasRowWithId(tables, table, *id)) return OpOutcome::done;
  if (!fits(args, rules, required)) return OpOutcome::skipped;
  if (extra && !extra(args)) return OpOutcome::skipped;
  // The null test comes first because reading an absent key of a const object is undefined. By now
  // the arguments have passed, so missing here means just that the course is unknown.
  if (!isNullOr(args, "course_id") && !hasRowWithId(tables, "courses", args["course_id"])) return OpOutcome::missing;
  return Insert{table, args};
}

// The row an update names, and the arguments without its id.
struct Target {
  std::optional<Json> row;
  Json changes;
  // Set exactly when no row was found; callers return it before they touch `row`.
  std::optional<OpOutcome> outcome;
};
Target findTarget(const Study& tables, const std::string& table, const Json& args, const char* idKey) {
  Target target;
  const Json* id = field(args, idKey);
  for (const Row& r : tables.rows(table)) {
    const auto own = column(*r, "id");
    if (id && own && *own == *id) {
      target.row = r->json();
      break;
    }
  }
  if (!target.row) {
    // An id that matches no row is missing; an absent or null id is a malformed operation and is
    // skipped.
    target.outcome = id && !id->is_null() ? OpOutcome::missing : OpOutcome::skipped;
    return target;
  }
  target.changes = args;
  // The id key names the row and is no column to change. Without it, callers can hold the rest
  // against their rules or key lists.
  target.changes.erase(idKey);
  return target;
}

// Top-level keys only. A null in the changes overwrites the stored value instead of being ignored,
// which is how a field is cleared.
Json laidOver(const Json& row, const Json& changes) {
  Json out = row;
  for (const auto& [key, value] : changes.items()) out[key] = value;
  return out;
}

// A week has one log row that collects its notes. The first row for the same day gets the text as
// a new line; only when there is none is a row inserted, with the id and label from the arguments.
Plan addNote(const Study& tables, const Json& args) {
  if (!sameKeys(args, {"id", "week_start", "label", "text"})) return OpOutcome::skipped;
  if (!text(args["id"]) || !date(args["week_start"]) || !textOrNull(args["label"]) || !text(args["text"])) {
    return OpOutcome::skipped;
  }
  const std::string week = args["week_start"].get<std::string>();
  const auto weekFields = readMomentFields(week);
  const auto sameDay = [&](const Json& stored) {
    if (!stored.is_string()) return false;
    const std::string& s = stored.get_ref<const std::string&>();
    if (s == week) return true;
    // Each read in its own zone: the day as written.
    const auto fields = readMomentFields(s);
    return fields && weekFields && fields->year == weekFields->year && fields->month == weekFields->month &&
           fields->day == weekFields->day;
  };
  const std::string note = args["text"].get<std::string>();
  for (const Row& r : tables.rows("week_logs")) {
    const auto stored = column(*r, "week_start");
    if (!stored || !sameDay(*stored)) continue;
    const auto id = column(*r, "id");
    // apply finds the row to update by its id, so a row without one cannot take the note.
    if (!id) return OpOutcome::skipped;
    const auto summary = column(*r, "summary");
    std::string old = summary && summary->is_string() ? summary->get<std::string>() : std::string();
    while (!old.empty() && std::isspace(static_cast<unsigned char>(old.back()))) old.pop_back();
    // A note already standing as a line of the summary is not added twice. With "read ch. 1\nread
    // ch. 2" stored, " read ch. 2 " answers done, while "read ch. 3" becomes a third line.
    const QString wanted = QString::fromStdString(note).trimmed();
    for (const QString& line : QString::fromStdString(old).split(QLatin1Char('\n'))) {
      if (line.trimmed() == wanted) return OpOutcome::done;
    }
    return Update{"week_logs", *id, Json{{"summary", old.empty() ? note : old + "\n" + note}}};
  }
  // Every other insert answers done for an id that is there already; a
  // note must not make two rows share one either.
  if (hasRowWithId(tables, "week_logs", args["id"])) return OpOutcome::done;
  return Insert{"week_logs", Json{{"id", args["id"]}, {"week_start", args["week_start"]}, {"label", args["label"]},
                                  {"summary", args["text"]}}};
}

Plan updateTest(const Study& tables, const Json& args) {
  Target target = findTarget(tables, "grade_items", args, "test_id");
  if (target.outcome) return *target.outcome;
  if (target.changes.empty() || !fits(target.changes, testFields(), {})) return OpOutcome::skipped;
  // Checked on the merged row, because an update may bring just one of the two dates. A stored
  // date of 2024-05-10 refuses an end_date of 2024-05-08 sent alone.
  if (!span(laidOver(*target.row, target.changes))) return OpOutcome::skipped;
  return Update{"grade_items", (*target.row)["id"], target.changes};
}

Plan setResult(const Study& tables, const Json& args) {
  Target target = findTarget(tables, "grade_items", args, "test_id");
  if (target.outcome) return *target.outcome;
  const Json& row = *target.row;
  const Json* kind = field(row, "kind");
  const std::string kindText = kind && kind->is_string() ? kind->get<std::string>() : "exam";
  // A test takes a grade if it has a weight or is an exam, midterm or resit; otherwise it takes
  // passed or not passed. A lab of weight 20 is graded, a lab without weight is not. A row without
  // a kind counts as an exam.
  const bool graded = !isNullOr(row, "weight") || kindText == "exam" || kindText == "midterm" || kindText == "resit";
  const Json& c = target.changes;
  const auto nullAt = [&](const char* key) { return c[key].is_null(); };
  bool ok = false;
  // Three shapes are accepted, each with exactly its own keys: a grade from 1 to 10, a pass or
  // fail, or an absence. The first two must send absent as null, and an absence must send grade
  // and passed as null, so the old result is cleared. sameKeys runs first, which makes reading the
  // keys of the const object valid.
  if (sameKeys(c, {"grade", "absent"})) {
    ok = graded && number(1, 10)(c["grade"]) && nullAt("absent");
  } else if (sameKeys(c, {"passed", "absent"})) {
    ok = !graded && c["passed"].is_boolean() && nullAt("absent");
  } else if (sameKeys(c, {"absent", "grade", "passed"})) {
    ok = c["absent"] == true && nullAt("grade") && nullAt("passed");
  }
  if (!ok) return OpOutcome::skipped;
  return Update{"grade_items", row["id"], c};
}

// The period numbers of the study's current programme.
std::set<std::int64_t> periodNumbers(const Study& tables) {
  Rows programs = tables.rows("programs");
  const auto sortOf = [](const Row& r) {
    const auto s = column(*r, "sort");
    // Programmes without a numeric sort get this large value and so come after those with smaller
    // ones; the stable sort keeps the table's order among equals.
    return s && s->is_number() ? s->get<double>() : 1073741824.0;
  };
  std::stable_sort(programs.begin(), programs.end(), [&](const Row& a, const Row& b) { return sortOf(a) < sortOf(b); });
  std::optional<Json> programId;
  if (!programs.empty()) {
    const auto active = std::find_if(programs.begin(), programs.end(), [](const Row& r) {
      const auto status = column(*r, "status");
      // The first programme in order that is active, or has no status column, is the current one.
      // If there is none, the first of all is taken.
      return !status || *status == "active";
    });
    const Row& chosen = active != programs.end() ? *active : programs.front();
    programId = column(*chosen, "id");
  }
  std::set<std::int64_t> numbers;
  for (const Row& r : tables.rows("periods")) {
    const auto owner = column(*r, "program_id");
    // A period without an owner counts for any programme. With no programme at all, only those
    // periods are left.
    const bool counts = !owner || owner->is_null() || (programId && *owner == *programId);
    const auto n = column(*r, "number");
    if (counts && n && n->is_number() && std::isfinite(n->get<double>())) {
      numbers.insert(static_cast<std::int64_t>(std::trunc(n->get<double>())));
    }
  }
  return numbers;
}

Plan updateCourse(const Study& tables, const Json& args) {
  Target target = findTarget(tables, "courses", args, "course_id");
  if (target.outcome) return *target.outcome;
  if (target.changes.empty()) return OpOutcome::skipped;
  // Depends on the tables, so the rules below are built on each call and not kept static like the
  // others. whole(99) goes first and keeps the conversion to an integer in range.
  const Rule period = [numbers = periodNumbers(tables)](const Json& v) {
    return v.is_null() || (whole(99)(v) && numbers.contains(static_cast<std::int64_t>(v.get<double>())));
  };
  const Rules rules{
      {"final_grade", orNull(number(1, 10))},
      {"final_attempt", orNull(whole(9))},
      {"status", courseStatus},
      {"next_step", textOrNull},
      {"notes", textOrNull},
      {"link_url", orNull(http)},
      {"period", period},
  };
  if (!fits(target.changes, rules, {})) return OpOutcome::skipped;
  const Json merged = laidOver(*target.row, target.changes);
  // An attempt needs a grade, judged on the merged row. If attempt 2 is stored, sending
  // final_grade null alone is refused; final_attempt has to be set to null with it.
  if (!isNullOr(merged, "final_attempt") && isNullOr(merged, "final_grade")) return OpOutcome::skipped;
  return Update{"courses", (*target.row)["id"], target.changes};
}

Plan completeTask(const Study& tables, const Json& args) {
  Target target = findTarget(tables, "tasks", args, "task_id");
  if (target.outcome) return *target.outcome;
  const Json& c = target.changes;
  if (!sameKeys(c, {"done", "done_at"})) return OpOutcome::skipped;
  // Finishing needs the moment it was done, and reopening must clear that moment, so the two
  // columns change together. The comparison is with a JSON boolean: the number 1 is not true.
  const bool finish = c["done"] == true && moment(c["done_at"]);
  const bool reopen = c["done"] == false && c["done_at"].is_null();
  if (!finish && !reopen) return OpOutcome::skipped;
  return Update{"tasks", (*target.row)["id"], c};
}

Plan planFor(const Study& tables, const std::string& tool, const Json& args) {
  if (tool == "add_task") return insert(tables, "tasks", args, taskRules(), {"id", "title"});
  if (tool == "add_event") {
    return insert(tables, "events", args, eventRules(), {"id", "title", "date"}, [](const Json& a) {
      const Json* from = field(a, "start_time");
      const Json* to = field(a, "end_time");
      // With one time or none there is nothing to compare. insert calls this only after fits, so
      // both texts have passed the time rule and minutesOf can read them.
      if (!from || !to || !from->is_string() || !to->is_string()) return true;
      // Equal times pass. An event past midnight does not: 23:00 to 01:00 compares 60 with 1380.
      return minutesOf(to->get<std::string>()) >= minutesOf(from->get<std::string>());
    });
  }
  if (tool == "add_test") {
    return insert(tables, "grade_items", args, addTestRules(), {"id", "course_id", "name"}, span);
  }
  if (tool == "log_study_time") {
    return insert(tables, "study_sessions", args, studyTimeRules(), {"id", "started_at", "minutes"});
  }
  if (tool == "add_note") return addNote(tables, args);
  if (tool == "update_test") return updateTest(tables, args);
  if (tool == "set_result") return setResult(tables, args);
  if (tool == "update_course") return updateCourse(tables, args);
  if (tool == "complete_task") return completeTask(tables, args);
  return OpOutcome::skipped;
}

// One more than the largest activity id that reads as a whole number.
std::int64_t nextNumber(const Rows& activity) {
  std::int64_t next = 1;
  for (const Row& r : activity) {
    const auto id = column(*r, "id");
    if (!id) continue;
    std::optional<std::int64_t> n;
    if (id->is_number()) {
      const double d = id->get<double>();
      // The limit keeps the cast within 64 bits; converting a larger double would be undefined.
      if (std::isfinite(d) && std::abs(d) < 9e18) n = static_cast<std::int64_t>(std::trunc(d));
    } else {
      const QString t = id->is_string() ? QString::fromStdString(id->get<std::string>()) : QString::fromStdString(id->dump());
      bool ok = false;
      const qlonglong parsed = t.toLongLong(&ok);
      if (ok) n = parsed;
    }
    // The largest possible id is passed over, because adding one to it would overflow.
    if (n && *n < INT64_MAX && *n + 1 > next) next = *n + 1;
  }
  return next;
}

Rows appended(const Rows& rows, Json row) {
  Rows out = rows;
  out.push_back(makeRow(row));
  return out;
}

OpResult apply(const Study& tables, const PostbusOp& op, std::int64_t nowMicros) {
  // The actor must hold visible text, but an empty summary is accepted as long as there is one.
  // The time must be readable, as it is stored in the new rows as given.
  if (!op.args || !op.tool || !op.at || !parseMoment(*op.at) || !op.actor || isBlank(*op.actor) || !op.summary) {
    return {};
  }
  for (const Row& r : tables.rows("activity")) {
    const auto opId = column(*r, "op_id");
    // Tested before any planning. Otherwise a repeated update would be laid over changes made
    // after it was first applied.
    if (opId && *opId == op.id) return {OpOutcome::done, std::nullopt, std::nullopt};
  }
  const Plan plan = planFor(tables, *op.tool, *op.args);
  if (const auto* outcome = std::get_if<OpOutcome>(&plan)) return {*outcome, std::nullopt, std::nullopt};

  Study next = tables;
  std::string table;
  if (const auto* ins = std::get_if<Insert>(&plan)) {
    table = ins->table;
    Json row = ins->row;
    // Added after the checks. No insert rule names this column, so the arguments cannot bring
    // their own value.
    row["created_at"] = *op.at;
    next.put(table, appended(tables.rows(table), std::move(row)));
  } else {
    const auto& upd = std::get<Update>(plan);
    table = upd.table;
    // Works on a copy of the list and puts a newly made row in place of the old one, so the study
    // passed in keeps its own.
    Rows rows = tables.rows(table);
    const auto it = std::find_if(rows.begin(), rows.end(), [&](const Row& r) {
      const auto own = column(*r, "id");
      return own && *own == upd.id;
    });
    if (it == rows.end()) return {};
    Json row = laidOver((*it)->json(), upd.changes);
    // Stamped with the caller's clock, whereas created_at and the activity time come from the
    // operation.
    row["updated_at"] = isoMoment(nowMicros);
    *it = makeRow(row);
    next.put(table, std::move(rows));
  }
  Json entry = Json::object();
  entry["id"] = nextNumber(tables.rows("activity"));
  entry["at"] = *op.at;
  entry["actor"] = *op.actor;
  entry["summary"] = *op.summary;
  // The value the search at the start of apply looks for; without it a repeat would not be
  // recognised.
  entry["op_id"] = op.id;
  next.put("activity", appended(tables.rows("activity"), std::move(entry)));
  return {OpOutcome::applied, table, std::move(next)};
}

}  // namespace

// Json reads and std::stoi can throw. As apply builds everything in local copies, a failure
// halfway leaves no partial change, and the empty result stands for skipped.
OpResult applyOp(const Study& tables, const PostbusOp& op, std::int64_t nowMicros) {
  try {
    return apply(tables, op, nowMicros);
  } catch (...) {
    return {};
  }
}

}  // namespace vamsu::app
