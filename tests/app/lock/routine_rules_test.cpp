/*
 * Checks when a routine next begins, what can be wrong with one and how it is worded. A routine
 * holds a begin and an optional end in minutes since midnight, weekdays from 1 for Monday to 7,
 * and an on flag. nextBegin() takes a list of them, a moment and a function that gives the zone's
 * offset, so clock changes can be tested apart from the machine's own zone. The other tests cover
 * labels, in Dutch unless a test switches the locale, and the try-out states.
 */
#include <gtest/gtest.h>

#include <QDateTime>

#include "app/data/routines/Routine.h"
#include "app/data/routines/RoutineLock.h"
#include "app/data/lockmodel/RoutineTrial.h"
#include "app/l10n/AppLocalizations.h"

namespace vamsu::app {
namespace {

const QString kDash = QString::fromUtf8("\u2013");

Moment utc(int y, int mo, int d, int h, int mi) {
  return momentOfMicros(QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC).toSecsSinceEpoch() * 1'000'000);
}

// Central European time with its 2024 changes: summer time from 31 March
// 01:00 UTC to 27 October 01:00 UTC.
std::int64_t europe(std::int64_t t) {
  const std::int64_t spring = utc(2024, 3, 31, 1, 0).time_since_epoch().count() / 1'000'000;
  const std::int64_t autumn = utc(2024, 10, 27, 1, 0).time_since_epoch().count() / 1'000'000;
  // Input and result are in seconds. The spring instant itself already has summer time (7200), and
  // the autumn instant is back at 3600.
  return t >= spring && t < autumn ? 7200 : 3600;
}

class RoutineRulesTest : public ::testing::Test {
 protected:
  void SetUp() override { useAppLocale("nl"); }
};

TEST_F(RoutineRulesTest, ProblemsInTheirOrder) {
  struct Case {
    Routine routine;
    std::optional<RoutineProblem> problem;
  };
  // The least length is 15 minutes, so 600 to 614 is too short. An end below the begin runs past
  // midnight: 1430 to 5 lasts 10 + 5 = 15 minutes and passes, 1430 to 4 does not. When the days
  // are missing as well, the length is reported first.
  const std::vector<Case> cases{
      {Routine(600, {1}, 600), RoutineProblem::sameTimes},
      {Routine(600, {1}, 614), RoutineProblem::tooShort},
      {Routine(600, {}, 614), RoutineProblem::tooShort},
      {Routine(600, {1}, 615), std::nullopt},
      {Routine(1430, {1}, 5), std::nullopt},
      {Routine(1430, {1}, 4), RoutineProblem::tooShort},
      {Routine(600, {}), RoutineProblem::noDays},
      {Routine(600, {3}), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(c.routine.problem(), c.problem) << c.routine.debugText().toStdString();
  EXPECT_FALSE(Routine(600, {1}, 700, false).counts());
  EXPECT_TRUE(Routine::canAdd(std::vector<Routine>(4, Routine(600, {1}))));
  EXPECT_FALSE(Routine::canAdd(std::vector<Routine>(5, Routine(600, {1}))));
}

TEST_F(RoutineRulesTest, NextBeginIsStrictlyLaterAndSkipsRoutinesThatDoNotCount) {
  // Tuesday 5 March 2024 09:00 in winter time is 08:00 UTC.
  const Moment tuesdayNine = utc(2024, 3, 5, 8, 0);
  const Routine weekdays(540, {1, 2, 3, 4, 5}, 1020);
  EXPECT_EQ(Routine::nextBegin({weekdays}, tuesdayNine, europe), utc(2024, 3, 6, 8, 0)) << "never now itself";
  EXPECT_EQ(Routine::nextBegin({weekdays}, earlier(tuesdayNine, kSecond), europe), tuesdayNine);
  // A later routine that begins sooner wins; ones that are off or broken
  // never do.
  const Routine evening(1320, {2});
  EXPECT_EQ(Routine::nextBegin({weekdays, evening}, tuesdayNine, europe), utc(2024, 3, 5, 21, 0));
  EXPECT_EQ(Routine::nextBegin({Routine(600, {2}, 1020, false), Routine(600, {2}, 605)}, tuesdayNine, europe),
            std::nullopt);
  // Across midnight: Saturday 23:50 to 00:05 begins Saturday.
  EXPECT_EQ(Routine::nextBegin({Routine(1430, {6}, 5)}, tuesdayNine, europe), utc(2024, 3, 9, 22, 50));
  // Only the first five count.
  std::vector<Routine> six(5, Routine(600, {1}, 700));
  // As the sixth, the evening routine would give Tuesday 21:00 UTC if it were read; the answer is
  // Monday 11 March 10:00 local, which is 09:00 UTC.
  six.push_back(evening);
  EXPECT_EQ(Routine::nextBegin(six, tuesdayNine, europe), utc(2024, 3, 11, 9, 0));
}

TEST_F(RoutineRulesTest, ClockChangesMoveTheBegin) {
  // Begins at 02:30 on Sundays. In spring the clock jumps from 02:00 to 03:00, so the answer 01:00
  // UTC reads 03:00 local. In autumn 02:30 is 00:30 UTC at two hours ahead and 01:30 UTC at one
  // hour ahead, and the earlier is taken.
  const Routine halfTwo(150, {7}, 240);
  // Sunday 31 March: 02:30 does not exist; the first instant of summer time.
  EXPECT_EQ(Routine::nextBegin({halfTwo}, utc(2024, 3, 30, 12, 0), europe), utc(2024, 3, 31, 1, 0));
  // Sunday 27 October: 02:30 comes twice; the first of the two.
  EXPECT_EQ(Routine::nextBegin({halfTwo}, utc(2024, 10, 26, 12, 0), europe), utc(2024, 10, 27, 0, 30));
}

TEST_F(RoutineRulesTest, DaysTimesAndSummaries) {
  const QStringList days = Routine::dayNames();
  ASSERT_EQ(days.size(), 7);
  for (const QString& d : days) EXPECT_FALSE(d.contains('.')) << d.toStdString();
  // Three days in a row become a range, two in a row stay separate; index 0 is Monday.
  EXPECT_EQ(Routine(540, {1, 2, 3, 5, 6}, 1020).daysLabel(), days[0] + kDash + days[2] + ", " + days[4] + ", " + days[5]);
  EXPECT_EQ(Routine(540, {6, 7, 1}, 1020).daysLabel(), days[0] + ", " + days[5] + ", " + days[6]);
  EXPECT_EQ(Routine(540, {1, 2, 3, 4, 5, 6, 7}, 1020).label(), "elke dag 09:00" + kDash + "17:00");
  EXPECT_EQ(Routine(1320, {}).label(), "vanaf 22:00");

  struct Case {
    std::vector<Routine> routines;
    QString summary;
  };
  // Routines that are off are left out, so one that is on beside one that is off shows its own
  // label, where 65 minutes reads 01:05.
  const std::vector<Case> cases{
      {{}, "Geen"},
      {{Routine(540, {1}, 600, false), Routine(540, {2}, 600, false)}, "Uit"},
      {{Routine(540, {1}, 600, false), Routine(65, {2})}, days[1] + " vanaf 01:05"},
      {std::vector<Routine>(3, Routine(540, {1}, 600)), "3 routines"},
  };
  for (const Case& c : cases) EXPECT_EQ(Routine::summary(c.routines), c.summary);
  // Texts are looked up when asked for, so a changed locale shows at once; SetUp puts Dutch back
  // for the next test.
  useAppLocale("en");
  EXPECT_EQ(Routine::summary({}), "None");
  EXPECT_EQ(Routine(1320, {}).timesLabel(), "from 22:00");
}

TEST_F(RoutineRulesTest, LockTexts) {
  const Moment now = localMoment(QDate(2024, 5, 14), 10, 0);
  const Moment sevenToday = localMoment(QDate(2024, 5, 14), 7, 0);
  const Moment sevenTomorrow = localMoment(QDate(2024, 5, 15), 7, 0);
  // Seven o'clock has passed at ten, yet it still reads as today: the day decides, not the order.
  EXPECT_EQ(Routine::relockLabel(sevenToday, now), "Weer op slot vandaag 07:00");
  EXPECT_EQ(Routine::relockLabel(sevenTomorrow, now), "Weer op slot " + Routine::dayNames()[2] + " 07:00");

  struct Case {
    std::optional<Moment> until;
    std::optional<QString> untilLabel;
    QString label;
  };
  // The end is named for 17:00 today; an end 25 hours ahead or a minute ago gives no until label
  // and leaves the plain text.
  const std::vector<Case> cases{
      {std::nullopt, "Tot je uittikt", "Op slot tot je uittikt"},
      {later(now, 7 * kHour), "Tot 17:00", "Op slot tot 17:00"},
      {later(now, 25 * kHour), std::nullopt, "Op slot"},
      {earlier(now, kMinute), std::nullopt, "Op slot"},
  };
  for (const Case& c : cases) {
    const RoutineLock lock{earlier(now, kHour), c.until};
    EXPECT_EQ(lock.untilLabel(now), c.untilLabel);
    EXPECT_EQ(lock.label(now), c.label);
  }
}

TEST_F(RoutineRulesTest, TryOutStates) {
  const Moment now = localMoment(QDate(2024, 5, 14), 10, 0);
  EXPECT_FALSE(routineTrial("iets", now));
  // The result pairs a state with an optional second part that carries the relock time; an unknown
  // name gives nothing at all.
  const auto list = routineTrial("routines", now);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->first.routines, routineTrialList());
  EXPECT_TRUE(list->first.nfc);
  EXPECT_FALSE(list->second);
  EXPECT_TRUE(routineTrial("routinegeen", now)->first.routines.empty());
  EXPECT_EQ(routineTrial("routinefout", now)->first.routineError, "tikpunt");
  const auto lock = routineTrial("routine", now)->first.routineLock;
  ASSERT_TRUE(lock);
  EXPECT_EQ(lock->until, localMoment(QDate(2024, 5, 14), 17, 0));
  const auto out = routineTrial("routineuit", now);
  ASSERT_TRUE(out->second);
  EXPECT_EQ(out->second->relock, localMoment(QDate(2024, 5, 14), 22, 0));
}

}  // namespace
}  // namespace vamsu::app
