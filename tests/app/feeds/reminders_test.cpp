/*
 * Checks which reminders come out of grade items and tasks, at what moment, with which title and
 * in which order. Most tests build rows with item, run them through plan, which calls reminders at
 * a fixed moment with one fixed course name, and compare ids, moments and texts. The moments
 * depend on that fixed clock: a test is announced the evening before, due work in the morning of
 * its day, a registration ahead of its deadline.
 */
#include <gtest/gtest.h>

#include "app/data/feeds/Reminders.h"
#include "platform/json/Json.h"

// The reminder plan over plain rows.
namespace vamsu::app {
namespace {

const QDateTime kNow(QDate(2024, 3, 1), QTime(12, 0));  // a Friday

GradeItem item(const char* id, const char* name, QDate date) {
  GradeItem g;
  g.id = QString::fromLatin1(id);
  g.courseId = QStringLiteral("wis");
  g.name = QString::fromLatin1(name);
  g.date = date;
  return g;
}

// The close and open arguments are days before the test date. Without them no registration
// reminder is expected, so the tests on titles and due work leave them out. The two have the same
// type and close comes first; swapping them in a call would still compile.
std::vector<Reminder> plan(const std::vector<GradeItem>& items, const std::vector<Task>& tasks = {},
                           std::optional<int> close = std::nullopt, std::optional<int> open = std::nullopt) {
  // The course is named WI whatever its id, so the "wis" of item is never looked up.
  const CourseNameOf name = [](const QString&) { return std::optional<QString>(QStringLiteral("WI")); };
  return reminders(name, items, kNow, [](const GradeItem&) { return true; }, close, open, tasks);
}

TEST(Reminders, ATestOnMondayIsAnnouncedOnSundayEvening) {
  GradeItem exam = item("t1", "Tentamen WI", QDate(2024, 3, 4));
  // Minutes since midnight: 10 * 60 + 30 = 630 is shown as 10:30.
  exam.startTime = 10 * 60 + 30;
  // The spaces around B12 are there to be trimmed from the reminder's text.
  exam.location = QStringLiteral(" B12 ");
  const auto list = plan({exam});
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].id, "vamsu.herinnering.toets.t1");
  EXPECT_EQ(list[0].at, QDateTime(QDate(2024, 3, 3), QTime(19, 0)));
  EXPECT_EQ(list[0].title, "Morgen 10:30 · Tentamen WI");
  EXPECT_EQ(list[0].text, QStringLiteral("B12"));
  EXPECT_EQ(list[0].toMap(), (Json{{"id", "vamsu.herinnering.toets.t1"},
                                   {"op", QDateTime(QDate(2024, 3, 3), QTime(19, 0)).toMSecsSinceEpoch()},
                                   {"titel", "Morgen 10:30 · Tentamen WI"},
                                   {"tekst", "B12"}}));
  exam.name = QStringLiteral("Tentamen");
  EXPECT_EQ(plan({exam})[0].title, "Morgen 10:30 · Tentamen WI") << "the short name is appended";
}

TEST(Reminders, ACourseNameCountsOnlyAsAWholeWord) {
  // "WIskunde" begins with the letters of the course name but is a longer word, so the name is
  // still added. Below, "wi" stands alone and counts although its case differs.
  EXPECT_EQ(testTitle("WIskunde deel 2", QStringLiteral("WI")), "WIskunde deel 2 WI");
  EXPECT_EQ(testTitle("Deeltoets wi", QStringLiteral("WI")), "Deeltoets wi");
  EXPECT_EQ(testTitle("Tentamen", std::nullopt), "Tentamen");
}

// The grade item and the task share 5 March, so they fold into a single reminder whose id carries
// the date instead of an item's id. The essay shows its course and its end time, 23 * 60 + 59
// minutes or 23:59; the task has neither and shows its title alone.
TEST(Reminders, WorkDueOnOneDayIsOneMorningReminderInOrder) {
  GradeItem essay = item("a1", "Essay", QDate(2024, 3, 5));
  essay.kind = QStringLiteral("assignment");
  essay.endTime = 23 * 60 + 59;
  Task task;
  task.title = QStringLiteral("Lezen H4");
  task.dueDate = QDate(2024, 3, 5);
  const auto list = plan({essay}, {task});
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].id, "vamsu.herinnering.dag.2024-03-05");
  EXPECT_EQ(list[0].at, QDateTime(QDate(2024, 3, 5), QTime(8, 0)));
  EXPECT_EQ(list[0].title, "Vandaag af");
  EXPECT_EQ(list[0].text, QStringLiteral("Essay WI 23:59, Lezen H4"));
}

TEST(Reminders, RegistrationReminderDays) {
  struct Case {
    const char* name;
    int open, close;
    std::optional<QDate> day;
  };
  // The test is on 20 March, so closing 14 days before gives a deadline of 6 March. Opening 42
  // days before is long past, and the reminder falls two days ahead of the deadline, on 4 March.
  // Opening 15 days before is 5 March, later than that, so the reminder waits for the opening.
  // Opening 10 days before is 10 March, after the deadline, and gives none.
  for (const Case& c : {Case{"two days before the deadline", 42, 14, QDate(2024, 3, 4)},
                        Case{"the opening after the deadline", 10, 14, std::nullopt},
                        Case{"opening a day before the deadline", 15, 14, QDate(2024, 3, 5)}}) {
    SCOPED_TRACE(c.name);
    GradeItem exam = item("e", "Tentamen", QDate(2024, 3, 20));
    std::vector<Reminder> list = plan({exam}, {}, c.close, c.open);
    // The same exam also yields its evening-before reminder, which has to go before the size is
    // checked.
    std::erase_if(list, [](const Reminder& r) { return !r.id.contains(QStringLiteral("aanmelden")); });
    ASSERT_EQ(list.size(), c.day ? 1u : 0u);
    if (c.day) {
      EXPECT_EQ(list[0].at, QDateTime(*c.day, QTime(9, 0)));
      EXPECT_TRUE(list[0].title.startsWith(QStringLiteral("Aanmelden tot 6 mrt · "))) << list[0].title.toStdString();
    }
  }
  GradeItem registered = item("r", "Tentamen", QDate(2024, 3, 20));
  registered.registered = true;
  GradeItem optional = item("o", "Tentamen", QDate(2024, 3, 20));
  optional.registrationRequired = false;
  GradeItem resit = item("h", "Herkansing", QDate(2024, 3, 20));
  resit.kind = QStringLiteral("resit");
  QStringList ids;
  for (const Reminder& r : plan({registered, optional, resit}, {}, 14, 42)) ids << r.id;
  // The resit's registration reminder on 4 March comes first. The three test reminders share 19
  // March 19:00 and follow by id, h, o, r, the reverse of the order they were passed in.
  EXPECT_EQ(ids, (QStringList{"vamsu.herinnering.aanmelden.h", "vamsu.herinnering.toets.h",
                              "vamsu.herinnering.toets.o", "vamsu.herinnering.toets.r"}));
}

TEST(Reminders, PastMomentsGoAndOfFiftyTheFortyEarliestStay) {
  std::vector<GradeItem> items;
  items.push_back(item("past", "Toets", QDate(2024, 3, 1)));  // 19:00 the day before: past
  for (int i = 0; i < 50; ++i) {
    // Two items fall on each day, so pairs share a moment: x00 and x01 are both announced on 1
    // March at 19:00, still ahead of noon. Padding to two digits makes the order by id equal the
    // order by number. The temporary byte array lasts until the whole statement ends, and item has
    // copied the text by then.
    items.push_back(item(QStringLiteral("x%1").arg(i, 2, 10, QLatin1Char('0')).toLatin1().constData(), "Toets",
                         QDate(2024, 3, 2).addDays(i / 2)));
  }
  const auto list = plan(items);
  ASSERT_EQ(list.size(), 40u);
  EXPECT_EQ(list.front().id, "vamsu.herinnering.toets.x00");
  EXPECT_EQ(list[1].id, "vamsu.herinnering.toets.x01") << "equal moments by id";
  EXPECT_EQ(list.back().id, "vamsu.herinnering.toets.x39");
}

}  // namespace
}  // namespace vamsu::app
