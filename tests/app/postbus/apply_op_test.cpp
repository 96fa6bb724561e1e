// The assistant's operations on a small study, as tables of cases.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/data/postbus/ApplyOp.h"
#include "app/data/study/StudyJson.h"
#include "platform/json/Json.h"

namespace vamsu::app {
namespace {

// In microseconds. It lies 13 min 20 s after the moment that op() puts in an operation, so a
// stored row shows which of the two stamped it: created_at reads 06:00:00Z, updated_at
// 06:13:20.000Z.
constexpr std::int64_t kNow = 1'718'000'000'000'000;  // 2024-06-10T06:13:20Z

// One study serves both sides of a rule: c1 has no final grade and c2 has one, exam has no kind
// while essay is an assignment, and lab carries a weight. Changing a row here can turn the
// expected outcome of several cases, so look for its id in the tables below first.
Study base() {
  // Some values have a form that the operations must still read. Period 3 is stored as 3.0, week
  // w1 starts at a full moment where the operations give a bare date, and its summary ends in a
  // line break. One activity id is the text "9", so the next id is 10.
  const Json tables = Json::parse(R"({
    "programs": [{"id": "old", "sort": 0, "status": "done"}, {"id": "p1", "sort": 1}],
    "periods": [{"program_id": "p1", "number": 1}, {"program_id": "p1", "number": 3.0},
                {"program_id": "old", "number": 4}, {"number": 5}],
    "courses": [{"id": "c1", "name": "Chemie"}, {"id": "c2", "name": "Recht", "final_grade": 7}],
    "grade_items": [{"id": "exam", "course_id": "c1", "name": "Tentamen", "date": "2024-06-20"},
                    {"id": "essay", "course_id": "c1", "name": "Essay", "kind": "assignment"},
                    {"id": "lab", "course_id": "c1", "name": "Practicum", "kind": "lab", "weight": 20}],
    "tasks": [{"id": "k1", "title": "Lezen", "done": true, "done_at": "2024-06-01T10:00:00Z"}],
    "week_logs": [{"id": "w1", "week_start": "2024-06-03T00:00:00.000", "summary": "Goed begonnen\n"}],
    "activity": [{"id": 4, "op_id": "seen"}, {"id": "9"}, {"id": "x"}, {"id": 2.7}]
  })");
  Study s;
  for (const auto& [name, rows] : tables.items()) {
    Rows list;
    for (const Json& row : rows) list.push_back(makeRow(row));
    s.put(name, std::move(list));
  }
  return s;
}

// A complete operation, of which a case varies the id, tool and arguments. The other fields must
// stay valid: with a blank actor, an unreadable moment or no summary an operation is skipped
// whatever its arguments say.
PostbusOp op(const std::string& id, const std::string& tool, const char* args) {
  PostbusOp o;
  o.id = id;
  o.at = "2024-06-10T06:00:00Z";
  o.actor = "Claude";
  o.tool = tool;
  o.summary = "";
  o.args = std::make_shared<const Json>(Json::parse(args));
  return o;
}

// Gives the outcome as a word, so a failed comparison prints "skipped" against "applied". The
// switch has no default, which lets a compiler warn about an enumerator added without a word; a
// value outside the four ends at "?".
const char* name(OpOutcome o) {
  switch (o) {
    case OpOutcome::applied: return "applied";
    case OpOutcome::done: return "done";
    case OpOutcome::missing: return "missing";
    case OpOutcome::skipped: return "skipped";
  }
  return "?";
}

// opId comes last and defaults to an id that the study's activity does not hold, so a row names it
// just when the id itself is what is tried.
struct Case {
  const char* what;
  std::string tool;
  const char* args;
  OpOutcome expected;
  const char* opId = "op-1";
};

TEST(ApplyOp, EachOperationChecksItsValues) {
  using enum OpOutcome;
  // Many rows sit on either side of a limit: 1440 minutes are logged and 1441 are not, and attempt
  // 3.0 counts as whole while 1.5 does not. Others depend on the stored row: an end_date of
  // 2024-06-19 is skipped because exam is stored on 2024-06-20. For periods, 3 belongs to p1 and 5
  // to no programme, so both are applied, while 4 belongs to the programme that is done. An
  // unknown id gives missing; a change that is already there gives done.
  const std::vector<Case> cases{
      {"add_task without course", "add_task", R"({"id":"t","title":"Oefenen"})", applied},
      {"add_task with course null", "add_task", R"({"id":"t","title":"Oefenen","course_id":null})", applied},
      {"add_task, unknown course", "add_task", R"({"id":"t","title":"Oefenen","course_id":"nope"})", missing},
      {"add_task created done", "add_task", R"({"id":"t","title":"Oefenen","done":true})", skipped},
      {"add_task priority null", "add_task", R"({"id":"t","title":"Oefenen","priority":null})", skipped},
      {"add_task own created_at", "add_task", R"({"id":"t","title":"O","created_at":"2024-01-01"})", skipped},
      {"add_task blank title", "add_task", R"({"id":"t","title":"  "})", skipped},
      {"add_task id taken", "add_task", R"({"id":"k1","title":"Oefenen"})", done},
      {"add_event same minute", "add_event",
       R"({"id":"e","title":"College","date":"2024-06-11","start_time":"9:05","end_time":"09:05"})", applied},
      {"add_event ends before", "add_event",
       R"({"id":"e","title":"College","date":"2024-06-11","start_time":"09:00","end_time":"08:59"})", skipped},
      {"add_event at 24:00", "add_event", R"({"id":"e","title":"College","date":"2024-06-11","end_time":"24:00"})",
       skipped},
      {"add_event 30 February", "add_event", R"({"id":"e","title":"College","date":"2024-02-30"})", skipped},
      {"add_test attempt 0", "add_test", R"({"id":"g","course_id":"c1","name":"T","attempt":0})", skipped},
      {"add_test attempt 10", "add_test", R"({"id":"g","course_id":"c1","name":"T","attempt":10})", skipped},
      {"add_test attempt 1.5", "add_test", R"({"id":"g","course_id":"c1","name":"T","attempt":1.5})", skipped},
      {"add_test attempt 3.0", "add_test", R"({"id":"g","course_id":"c1","name":"T","attempt":3.0})", applied},
      {"add_test weight 0", "add_test", R"({"id":"g","course_id":"c1","name":"T","weight":0})", applied},
      {"add_test weight 100", "add_test", R"({"id":"g","course_id":"c1","name":"T","weight":100})", applied},
      {"add_test end without date", "add_test",
       R"({"id":"g","course_id":"c1","name":"T","end_date":"2024-06-12"})", skipped},
      {"add_test unknown course", "add_test", R"({"id":"g","course_id":"nope","name":"T"})", missing},
      {"add_test course null", "add_test", R"({"id":"g","course_id":null,"name":"T"})", skipped},
      {"log 1440 minutes", "log_study_time",
       R"({"id":"s","started_at":"2024-05-01T10:00:00Z","minutes":1440})", applied},
      {"log 1441 minutes", "log_study_time", R"({"id":"s","started_at":"2024-05-01T10:00:00Z","minutes":1441})",
       skipped},
      {"log 0 minutes", "log_study_time", R"({"id":"s","started_at":"2024-05-01T10:00:00Z","minutes":0})", skipped},
      {"note on a new week, id taken", "add_note",
       R"({"id":"w1","week_start":"2024-06-10","label":null,"text":"Nieuw"})", done},
      {"note with an extra key", "add_note",
       R"({"id":"w2","week_start":"2024-06-10","label":null,"text":"Nieuw","x":1})", skipped},
      {"note line already there", "add_note",
       R"({"id":"w9","week_start":"2024-06-03","label":"x","text":" Goed begonnen "})", done},
      {"result on an exam", "set_result", R"({"test_id":"exam","grade":7.5,"absent":null})", applied},
      {"result absent false", "set_result", R"({"test_id":"exam","grade":7.5,"absent":false})", skipped},
      {"result grade 10.5", "set_result", R"({"test_id":"exam","grade":10.5,"absent":null})", skipped},
      {"passed on an assignment", "set_result", R"({"test_id":"essay","passed":true,"absent":null})", applied},
      {"passed on an exam", "set_result", R"({"test_id":"exam","passed":true,"absent":null})", skipped},
      {"passed on a weighted lab", "set_result", R"({"test_id":"lab","passed":true,"absent":null})", skipped},
      {"absent on any test", "set_result", R"({"test_id":"essay","absent":true,"grade":null,"passed":null})", applied},
      {"update_test moves the date", "update_test", R"({"test_id":"exam","date":"2024-06-21"})", applied},
      {"update_test end before date", "update_test", R"({"test_id":"exam","end_date":"2024-06-19"})", skipped},
      {"update_test course", "update_test", R"({"test_id":"exam","course_id":"c2"})", skipped},
      {"update_test nothing", "update_test", R"({"test_id":"exam"})", skipped},
      {"attempt without a grade", "update_course", R"({"course_id":"c1","final_attempt":2})", skipped},
      {"attempt with a stored grade", "update_course", R"({"course_id":"c2","final_attempt":2})", applied},
      {"period of the programme", "update_course", R"({"course_id":"c1","period":3})", applied},
      {"period without programme", "update_course", R"({"course_id":"c1","period":5})", applied},
      {"period of an old programme", "update_course", R"({"course_id":"c1","period":4})", skipped},
      {"course status", "update_course", R"({"course_id":"c1","status":"awaiting_result"})", applied},
      {"course status unknown", "update_course", R"({"course_id":"c1","status":"awaiting"})", skipped},
      {"course link ftp", "update_course", R"({"course_id":"c1","link_url":"ftp://x.nl"})", skipped},
      {"course link https", "update_course", R"({"course_id":"c1","link_url":" https://x.nl/a "})", applied},
      {"reopen a task", "complete_task", R"({"task_id":"k1","done":false,"done_at":null})", applied},
      {"finish without a moment", "complete_task", R"({"task_id":"k1","done":true,"done_at":null})", skipped},
      {"number id, string rows", "complete_task", R"({"task_id":1,"done":false,"done_at":null})", missing},
      {"no id", "update_course", R"({"course_id":null,"notes":"x"})", skipped},
      {"unknown tool", "drop_table", R"({"id":"x"})", skipped},
      {"already in the activity", "add_task", R"({"id":"t","title":"Oefenen"})", done, "seen"},
  };
  const Study study = base();
  // Rows are reached through pointers, so an operation that wrote into a row in place could change
  // the caller's study too. Comparing the whole study as text finds that, whichever table it
  // happens in.
  const std::string before = encodeJson(study.toJson());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const OpResult result = applyOp(study, op(c.opId, c.tool, c.args), kNow);
    EXPECT_STREQ(name(result.outcome), name(c.expected));
    // New tables come back with applied and with no other outcome, so a caller has to look at the
    // outcome before it reads them.
    EXPECT_EQ(result.tables.has_value(), c.expected == OpOutcome::applied);
    EXPECT_EQ(encodeJson(study.toJson()), before) << "the study given was changed";
  }
}

// The id "seen" is already in the activity, so the unspoiled operation would give done. Each
// spoiled copy must give skipped instead, which shows that the form of an operation is judged
// before its id is looked up.
TEST(ApplyOp, AMalformedOperationIsSkippedBeforeItsIdCounts) {
  const Study study = base();
  PostbusOp o = op("seen", "add_task", R"({"id":"t","title":"x"})");
  const std::vector<std::function<void(PostbusOp&)>> spoil{
      [](PostbusOp& p) { p.actor = " "; },       [](PostbusOp& p) { p.at = "gisteren"; },
      [](PostbusOp& p) { p.summary.reset(); },   [](PostbusOp& p) { p.args.reset(); },
      [](PostbusOp& p) { p.tool.reset(); },
  };
  for (const auto& s : spoil) {
    // A fresh copy each time, so one spoiled field does not hide the next. Resetting the arguments
    // drops the copy's pointer and leaves the object that o holds alone.
    PostbusOp bad = o;
    s(bad);
    EXPECT_EQ(applyOp(study, bad, kNow).outcome, OpOutcome::skipped);
  }
}

TEST(ApplyOp, AnInsertKeepsTheArgumentsAndLogsTheActivity) {
  const OpResult result =
      applyOp(base(), op("op-7", "add_task", R"({"id":"t","title":"Oefenen","course_id":"c1"})"), kNow);
  ASSERT_EQ(result.outcome, OpOutcome::applied);
  EXPECT_EQ(result.table, "tasks");
  const Rows& tasks = result.tables->rows("tasks");
  ASSERT_EQ(tasks.size(), 2u);
  // Comparing text pins the order of the keys too: the arguments come first as they were given,
  // then created_at with the operation's own moment, not with kNow.
  EXPECT_EQ(encodeJson(tasks.back()->json()),
            R"({"id":"t","title":"Oefenen","course_id":"c1","created_at":"2024-06-10T06:00:00Z"})");
  // One more than the largest id that reads as a whole number ("9").
  EXPECT_EQ(encodeJson(result.tables->rows("activity").back()->json()),
            R"({"id":10,"at":"2024-06-10T06:00:00Z","actor":"Claude","summary":"","op_id":"op-7"})");

  // A study without tables: those that are needed are made, and the numbering of the activity
  // starts at 1.
  Study empty;
  const OpResult first = applyOp(empty, op("op-1", "add_task", R"({"id":"t","title":"x"})"), kNow);
  ASSERT_EQ(first.outcome, OpOutcome::applied);
  EXPECT_EQ(first.tables->rows("activity").front()->json()["id"], 1);
}

TEST(ApplyOp, AnUpdateChangesOnlyItsColumnsAndStampsThem) {
  const OpResult result =
      applyOp(base(), op("op-8", "complete_task", R"({"task_id":"k1","done":false,"done_at":null})"), kNow);
  ASSERT_EQ(result.outcome, OpOutcome::applied);
  // The title was not among the arguments and stays. done_at is set to null and not removed, and
  // updated_at takes kNow, where an insert takes the operation's moment.
  EXPECT_EQ(encodeJson(result.tables->rows("tasks").front()->json()),
            R"({"id":"k1","title":"Lezen","done":false,"done_at":null,"updated_at":"2024-06-10T06:13:20.000Z"})");
}

TEST(ApplyOp, ANoteIsAddedOnceAndFurtherLinesAppend) {
  Study study = base();
  const char* note = R"({"id":"w5","week_start":"2024-06-10","label":"Week 24","text":"Hard gewerkt"})";
  const OpResult first = applyOp(study, op("n1", "add_note", note), kNow);
  ASSERT_EQ(first.outcome, OpOutcome::applied);
  EXPECT_EQ(encodeJson(first.tables->rows("week_logs").back()->json()),
            R"({"id":"w5","week_start":"2024-06-10","label":"Week 24","summary":"Hard gewerkt",)"
            R"("created_at":"2024-06-10T06:00:00Z"})");
  // This goes to the tables of the first result under another operation id, so the activity cannot
  // be what stops it: row w5 and its line are already there.
  EXPECT_EQ(applyOp(*first.tables, op("n2", "add_note", note), kNow).outcome, OpOutcome::done);

  // The stored week is a moment; the summary's trailing blank goes.
  const OpResult more = applyOp(
      study, op("n3", "add_note", R"({"id":"w6","week_start":"2024-06-03","label":null,"text":"Toets gehaald"})"), kNow);
  ASSERT_EQ(more.outcome, OpOutcome::applied);
  // The week of 2024-06-03 already has a row, so the new line joins that one, and the offered id
  // w6 does not replace w1.
  const Json row = more.tables->rows("week_logs").front()->json();
  EXPECT_EQ(row["id"], "w1");
  // The stored text ended in a line break. Kept beside the one that joins the two lines, it would
  // leave a blank line between them.
  EXPECT_EQ(row["summary"], "Goed begonnen\nToets gehaald");
  EXPECT_FALSE(row.contains("label"));
}

}  // namespace
}  // namespace vamsu::app
