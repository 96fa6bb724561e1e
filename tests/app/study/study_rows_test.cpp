#include <gtest/gtest.h>

#include "app/core/Chunks.h"
#include "app/data/study/RowOrder.h"
#include "app/data/study/StudyRows.h"
#include "app/data/study/StudyTime.h"
#include "platform/json/Json.h"

namespace vamsu::app {
namespace {

TEST(StudyRows, ReaderDefaultsAndKinds) {
  const Course c = Course::fromRow(*makeRow(Json{{"id", "c"}, {"name", "Wiskunde"}, {"status", "weg"}}));
  EXPECT_EQ(c.passMark, 5.75);
  EXPECT_EQ(c.color, 0);
  EXPECT_EQ(c.year, 1);
  EXPECT_EQ(c.status, CourseStatus::notStarted);
  EXPECT_EQ(Course::fromRow(*makeRow(Json{{"id", "c"}, {"name", "n"}, {"status", "resit_needed"}, {"year", 2.9},
                                 {"sort", -3.7}}))
                .status,
            CourseStatus::resit);
  EXPECT_EQ(Course::fromRow(*makeRow(Json{{"id", "c"}, {"name", "n"}, {"year", 2.9}, {"sort", -3.7}})).sort, -3);

  for (const Json& trees : {Json("true"), Json(1), Json(nullptr)}) {
    EXPECT_FALSE(Program::fromRow(*makeRow(Json{{"id", "p"}, {"name", "n"}, {"trees", trees}})).trees) << trees.dump();
  }
  EXPECT_EQ(Program::fromRow(*makeRow(Json{{"id", "p"}, {"name", "n"}, {"trees", false}})).trees, false);
  EXPECT_TRUE(Program::fromRow(*makeRow(Json{{"id", "p"}, {"name", "Focus"}, {"kind", "focus"}})).focusOnly());

  for (const Json& odd : {Json(1), Json("true")}) {
    const GradeItem g = GradeItem::fromRow(*makeRow(Json{{"id", "g"}, {"course_id", "c"}, {"name", "n"},
                                                {"absent", odd}, {"registered", odd}}));
    EXPECT_FALSE(g.absent);
    EXPECT_FALSE(g.registered);
    EXPECT_EQ(g.kind, "exam");
    EXPECT_EQ(g.attempt, 1);
  }
  EXPECT_EQ(Task::fromRow(*makeRow(Json{{"id", "t"}, {"title", "x"}})).priority, "medium");
  EXPECT_EQ(StudySession::fromRow(*makeRow(Json{{"id", 12}, {"started_at", "2024-01-01T10:00:00.000Z"}, {"minutes", 25}})).id,
            QString("12"));

  struct Failing {
    const char* name;
    std::function<void()> read;
  } failing[] = {
      {"session without start", [] { StudySession::fromRow(*makeRow(Json{{"id", "s"}, {"minutes", 1}})); }},
      {"event without date", [] { AgendaEvent::fromRow(*makeRow(Json{{"id", "e"}, {"title", "x"}})); }},
      {"number as name", [] { Course::fromRow(*makeRow(Json{{"id", "c"}, {"name", 5}})); }},
      {"text as number", [] { Course::fromRow(*makeRow(Json{{"id", "c"}, {"name", "n"}, {"ec", "5"}})); }},
      {"text as done", [] { Task::fromRow(*makeRow(Json{{"id", "t"}, {"title", "x"}, {"done", "ja"}})); }},
      {"bad moment", [] { Doc::fromRow(*makeRow(Json{{"id", "d"}, {"title", "x"}, {"created_at", "gisteren"}})); }},
      {"bad time", [] { GradeItem::fromRow(*makeRow(Json{{"id", "g"}, {"course_id", "c"}, {"name", "n"}, {"start_time", "9u"}})); }},
  };
  for (const auto& f : failing) EXPECT_THROW(f.read(), RowError) << f.name;
}

TEST(StudyRows, DatesAndTimes) {
  EXPECT_EQ(dbTime(605), "10:05");
  EXPECT_EQ(dbTime(1500), "25:00");
  EXPECT_EQ(dbTime(std::nullopt), std::nullopt);
  EXPECT_EQ(parseTime(Json("7:5")), 425);
  EXPECT_EQ(parseTime(Json(nullptr)), std::nullopt);
  EXPECT_EQ(dbDate(QDate(812, 3, 4)), "0812-03-04");
  EXPECT_EQ(parseDate(Json("2024-03-31")), QDate(2024, 3, 31));
  const auto stamp = parseStamp(Json("2024-03-31T01:30:00.000Z"));
  ASSERT_TRUE(stamp);
  EXPECT_EQ(stamp->toString(Qt::ISODate), "2024-03-31T03:30:00");  // summer time began at 02:00
  EXPECT_EQ(parseNum(Json(7)), 7.0);
}

TEST(StudyRows, GradeItemsAndTasks) {
  const auto item = [](const char* kind, std::optional<double> weight) {
    Json r{{"id", "g"}, {"course_id", "c"}, {"name", "n"}, {"kind", kind}, {"sort", 30}, {"location", "zaal"}};
    if (weight) r["weight"] = *weight;
    return GradeItem::fromRow(*makeRow(r));
  };
  EXPECT_TRUE(item("midterm", std::nullopt).isExam());
  EXPECT_TRUE(item("practical", std::nullopt).isRequirement());
  EXPECT_FALSE(item("bonus", std::nullopt).isRequirement());
  EXPECT_TRUE(item("practical", 20.0).getsGrade());
  EXPECT_FALSE(item("practical", std::nullopt).getsGrade());
  EXPECT_TRUE(GradeItem::registrationByDefault("resit"));
  EXPECT_FALSE(GradeItem::registrationByDefault("midterm"));
  const GradeItem whatIf = item("exam", 40.0).withGrade(7.5);
  EXPECT_EQ(whatIf.grade, 7.5);
  EXPECT_EQ(whatIf.sort, 30);
  EXPECT_EQ(whatIf.location, std::nullopt);

  const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);
  const QDateTime earlier = now.addDays(-1);
  Task open = Task::fromRow(*makeRow(Json{{"id", "t"}, {"title", "x"}}));
  EXPECT_EQ(Task::copy(open, true, now).doneAt, now);
  open.doneAt = earlier;
  EXPECT_EQ(Task::copy(open, true, now).doneAt, earlier);
  EXPECT_EQ(Task::copy(open, false, now).doneAt, std::nullopt);

  EXPECT_EQ(attemptName(2), "Herkansing");
  EXPECT_EQ(attemptName(7), "7e kans");
}

}  // namespace
}  // namespace vamsu::app

namespace vamsu::app {
namespace {

// Rows of {"id", "k"}; a key of "-" leaves "k" out.
Rows keyedRows(const std::vector<std::pair<const char*, Json>>& rows) {
  Rows out;
  for (const auto& [id, k] : rows) {
    Json row = Json::object();
    row["id"] = id;
    if (!(k.is_string() && k.get<std::string>() == "-")) row["k"] = k;
    out.push_back(makeRow(std::move(row)));
  }
  return out;
}

std::string idsOf(const Rows& rows) {
  std::string out;
  for (const Row& row : rows) out += row->json()["id"].get<std::string>();
  return out;
}

TEST(RowOrder, SortsStablyWhateverOrderTheRowsComeIn) {
  struct Case {
    std::vector<std::pair<const char*, Json>> rows;
    bool ascending;
    const char* expected;
  };
  const std::vector<Case> cases = {
      // Stored oldest first, asked newest first: the file's order reversed.
      {{{"a", "2020"}, {"b", "2021"}, {"c", "2022"}}, false, "cba"},
      {{{"a", "2020"}, {"b", "2021"}, {"c", "2022"}}, true, "abc"},
      // Equal keys keep the order they were stored in, in both directions.
      {{{"a", "2020"}, {"b", "2021"}, {"c", "2021"}, {"d", "2022"}}, false, "dbca"},
      {{{"d", "2022"}, {"c", "2021"}, {"b", "2021"}, {"a", "2020"}}, true, "acbd"},
      {{{"a", "2021"}, {"b", "2021"}}, false, "ab"},
      // Already in the order asked for, and out of any order.
      {{{"c", "2022"}, {"b", "2021"}, {"a", "2020"}}, false, "cba"},
      {{{"b", "2021"}, {"a", "2020"}, {"c", "2022"}, {"d", "2019"}}, false, "cbad"},
      // Absent values last either way; numbers before texts.
      {{{"a", "-"}, {"b", 3}, {"c", "x"}, {"d", 1}}, true, "dbca"},
      {{{"a", "-"}, {"b", 3}, {"c", "x"}, {"d", 1}}, false, "cbda"},
      {{{"a", 1}, {"b", 2}, {"c", "-"}}, false, "bac"},
  };
  for (const Case& c : cases) {
    Rows rows = keyedRows(c.rows);
    sortRows(rows, "k", c.ascending);
    EXPECT_EQ(idsOf(rows), c.expected) << idsOf(keyedRows(c.rows)) << (c.ascending ? " ascending" : " descending");
  }
}

// Years of rows are looked at side by side in parts: one pair out of order
// where one part ends and the next begins still makes a sort, and a list
// that is wholly in the opposite order is reversed.
TEST(RowOrder, ALongListOutOfOrderOnlyWherePartsMeetIsSorted) {
  const int n = 3 * static_cast<int>(kRowsPerSlice) + 17;
  // Where the parts of n - 1 neighbour pairs meet, on two or more cores.
  std::vector<int> places = {-1, 0, n / 2, n - 2};
  for (const int parts : {2, 3}) {
    for (int k = 1; k < parts; ++k) places.push_back((n - 1) * k / parts - 1);
  }
  for (const int swapped : places) {
    Rows rows;
    std::vector<int> keys(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) keys[static_cast<std::size_t>(i)] = i;
    if (swapped >= 0) std::swap(keys[static_cast<std::size_t>(swapped)], keys[static_cast<std::size_t>(swapped + 1)]);
    for (const int k : keys) rows.push_back(makeRow(Json{{"id", k}, {"k", k}}));
    sortRows(rows, "k", false);
    bool descending = true;
    for (int i = 0; i < n; ++i) descending = descending && rows[static_cast<std::size_t>(i)]->json()["k"] == n - 1 - i;
    EXPECT_TRUE(descending) << "swapped at " << swapped;
  }
}

}  // namespace
}  // namespace vamsu::app

namespace vamsu::app {
namespace {

// A session keeps its moments as read and finds its local day itself, as a
// date column does; that day is the one Qt's local date-time gives, through
// both clock changes of a year and around midnight.
TEST(StudyRows, LocalDaysOfRowsAreQtsLocalDates) {
  const std::int64_t from = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
  for (std::int64_t ms = from; ms < from + 366LL * 24 * 3600 * 1000; ms += 37 * 60 * 1000 + 1) {
    const QString text = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
    const StudySession s = StudySession::fromRow(*makeRow(Json{{"started_at", text.toStdString()}, {"minutes", 5}}));
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
    ASSERT_EQ(s.startedMs, ms);
    ASSERT_EQ(s.startedOn(), local.date()) << text.toStdString();
    ASSERT_EQ(parseDate(Json(text.toStdString())), local.date()) << text.toStdString();
    ASSERT_FALSE(s.endedMs);
  }
  // Dates and local times without a zone: the day of the moment they name.
  for (QDate day(2024, 1, 1); day.year() == 2024; day = day.addDays(1)) {
    for (const char* time : {"", "T00:30:00", "T02:30:00", "T23:59:59"}) {
      const Json text(day.toString(Qt::ISODate).toStdString() + time);
      std::optional<QDate> expected;
      try {
        expected = parseStamp(text)->date();
      } catch (const RowError&) {
        // A time the clock skips names no moment: refused both ways.
        ASSERT_THROW(parseDate(text), RowError) << text.get<std::string>();
        continue;
      }
      ASSERT_EQ(parseDate(text), expected) << text.get<std::string>();
    }
  }
}

}  // namespace
}  // namespace vamsu::app
