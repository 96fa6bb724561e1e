/*
 * Runs a DeviceActivityCenter on a fake wall clock and checks which start and end reports arrive,
 * and when. Reports due at once are posted to the Qt event loop, and later ones hang on timers of
 * the fake clock, so a test has to move the clock and process events before it looks at the
 * reports. Schedules are given as times of day, which match on a coming day, or as dates that name
 * one moment. The fixture notes the arrival time in each report's text, so order and timing are
 * compared together.
 */
#include <QCoreApplication>
#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lock/rules/Calendar.h"
#include "lock/rules/WallClock.h"
#include "lock/screentime/DeviceActivity.h"
#include "tests/lock/planning/PlanningFixture.h"
#include "tests/support/FakeTime.h"

namespace vamsu::lock {
namespace {

using testing::local;

// The centre on a fake wall clock, with every report noted with the wall
// time it arrived at.
class ActivityCenterTest : public ::testing::Test {
 protected:
  ActivityCenterTest() {
    // at() is read on delivery, not on posting, so a report that comes late shows a later time.
    center.started = [this](const DeviceActivityName& n) { reports.push_back("start " + n.rawValue + " " + at()); };
    center.ended = [this](const DeviceActivityName& n) { reports.push_back("end " + n.rawValue + " " + at()); };
  }

  std::string at() const {
    return QDateTime::fromMSecsSinceEpoch(wall.nowMillis()).toString(QStringLiteral("dd HH:mm:ss")).toStdString();
  }
  void setWall(Date t) { wall.setMicros(static_cast<std::int64_t>(secondsSince1970(t) * 1e6)); }
  // Stops at each due timer and delivers its reports there; one jump to t would stamp them all
  // with the final time. nextDue is asked again every turn because a report or timer may arm the
  // next one. A timer due exactly at t still fires.
  void runTo(Date t) {
    QCoreApplication::processEvents();
    while (const auto due = wall.nextDue()) {
      if (*due > static_cast<std::int64_t>(secondsSince1970(t) * 1e6)) break;
      wall.advance(std::chrono::microseconds(*due - wall.nowMicros()));
      QCoreApplication::processEvents();
    }
    setWall(t);
    QCoreApplication::processEvents();
  }
  // Leaves the date and seconds unset, so the result names a time of day and no particular day.
  static DateComponents hm(int h, int m) {
    DateComponents c;
    c.hour = h;
    c.minute = m;
    return c;
  }

  // Declared before the centre, which is built on it and has to be destroyed first.
  vamsu::testing::FakeTime wall;
  DeviceActivityCenter center{wall, wall};
  std::vector<std::string> reports;
  const DeviceActivityName night{"routine.0"};
};

TEST_F(ActivityCenterTest, ANightScheduleArmedInsideReportsItsStartAfterTheCurrentWork) {
  setWall(local(2025, 6, 10, 23, 0));
  // An end earlier than its start falls on the next day, so 23:00 lies inside 22:00 to 07:00. The
  // start is reported with the arming time, 23:00, and the repeat begins at 22:00 the next day.
  center.startMonitoring(night, {hm(22, 0), hm(7, 0), true});
  EXPECT_TRUE(reports.empty()) << "reported within the call";
  EXPECT_TRUE(center.inside(night));
  QCoreApplication::processEvents();
  EXPECT_EQ(reports, std::vector<std::string>{"start routine.0 10 23:00:00"});

  runTo(local(2025, 6, 11, 23, 0));
  EXPECT_EQ(reports, (std::vector<std::string>{"start routine.0 10 23:00:00", "end routine.0 11 07:00:00",
                                               "start routine.0 11 22:00:00"}));
}

TEST_F(ActivityCenterTest, ArmedBeforeItsStartItWaitsSilently) {
  setWall(local(2025, 6, 10, 8, 0));
  // At 08:00 the night that ended at 07:00 is over, so the centre waits for 22:00.
  center.startMonitoring(night, {hm(22, 0), hm(7, 0), false});
  QCoreApplication::processEvents();
  EXPECT_TRUE(reports.empty());
  EXPECT_FALSE(center.inside(night));
  runTo(local(2025, 6, 11, 12, 0));
  EXPECT_EQ(reports, (std::vector<std::string>{"start routine.0 10 22:00:00", "end routine.0 11 07:00:00"}));
  EXPECT_FALSE(center.schedule(night)) << "a one-off activity is forgotten after its end";
}

TEST_F(ActivityCenterTest, ArmedAtTheVerySecondOfItsStartItIsInside) {
  // Not tomorrow's interval: today's begins now.
  setWall(local(2025, 6, 10, 22, 0));
  center.startMonitoring(night, {hm(22, 0), hm(23, 0), false});
  EXPECT_TRUE(center.inside(night));
  runTo(local(2025, 6, 10, 23, 0));
  EXPECT_EQ(reports, (std::vector<std::string>{"start routine.0 10 22:00:00", "end routine.0 10 23:00:00"}));
}

TEST_F(ActivityCenterTest, APastDateIsDroppedAndAPastMomentFiresSoonAfter) {
  const WallClock wall10(Calendar::current().zone());
  setWall(local(2025, 6, 10, 12, 0));
  // The date carries no offset here; it is read back in the zone of wall10.
  const auto date = [&](Date t) {
    return DateComponents::date(static_cast<std::int64_t>(secondsSince1970(t)), wall10, false);
  };
  // Dates do not come round again, so with both edges past there is nothing to wait for and
  // neither edge is reported. Times of day would have moved on to the next day.
  center.startMonitoring(night, {date(local(2025, 6, 10, 10, 0)), date(local(2025, 6, 10, 11, 0)), false});
  QCoreApplication::processEvents();
  EXPECT_FALSE(center.schedule(night));
  EXPECT_TRUE(reports.empty());

  // A moment closer than 50 ms fires 50 ms on, never within the call.
  setWall(local(2025, 6, 10, 12, 0) + Seconds(0.98));
  // The end is 20 ms away, less than the 50 ms minimum, so the timer is due at 12:00:01.03 instead
  // of 12:00:01.
  center.startMonitoring(night, {date(local(2025, 6, 10, 11, 0)), date(local(2025, 6, 10, 12, 0, 1)), false});
  EXPECT_TRUE(center.inside(night));
  EXPECT_EQ(wall.nextDue(), wall.nowMicros() + 50'000);
}

TEST_F(ActivityCenterTest, StoppingReportsTheEndOfAnIntervalUnderWayOnly) {
  setWall(local(2025, 6, 10, 23, 0));
  center.startMonitoring(night, {hm(22, 0), hm(7, 0), true});
  center.startMonitoring(DeviceActivityName{"later"}, {hm(23, 30), hm(23, 45), false});
  QCoreApplication::processEvents();
  reports.clear();
  // An empty list stops all activities. "later" has not begun at 23:00, so it ends without a
  // report.
  center.stopMonitoring({}, false);
  EXPECT_TRUE(reports.empty());
  QCoreApplication::processEvents();
  EXPECT_EQ(reports, std::vector<std::string>{"end routine.0 10 23:00:00"});
  EXPECT_TRUE(center.activities().empty());
  EXPECT_EQ(wall.pendingTimers(), 0u);

  // Replacing a running activity reports nothing of the old one.
  reports.clear();
  center.startMonitoring(night, {hm(22, 0), hm(7, 0), true});
  // The replacement comes before the posted start is delivered. That start still arrives although
  // the activity is no longer inside, so a receiver can't infer the present state from a report.
  center.startMonitoring(night, {hm(23, 30), hm(23, 45), false});
  QCoreApplication::processEvents();
  EXPECT_EQ(reports, std::vector<std::string>{"start routine.0 10 23:00:00"}) << "the first start was posted";
  EXPECT_FALSE(center.inside(night));
}

TEST_F(ActivityCenterTest, ReportsPostedBeforeTheCentreIsGoneNeverArrive) {
  setWall(local(2025, 6, 10, 23, 0));
  bool reached = false;
  {
    DeviceActivityCenter gone{wall, wall};
    gone.started = [&](const DeviceActivityName&) { reached = true; };
    // Leaves a posted start and a pending end timer behind, and the centre's destruction has to
    // drop both: a late callback would run on a destroyed object.
    gone.startMonitoring(night, {hm(22, 0), hm(7, 0), false});
  }
  QCoreApplication::processEvents();
  EXPECT_FALSE(reached);
  EXPECT_EQ(wall.pendingTimers(), 0u);
}

// The days each zone under test moves its clocks, and the hour that is
// skipped in spring and repeated in autumn.
struct ZoneDays {
  // The days are local dates, and hour is the one that autumn repeats.
  QDate spring, autumn;
  int hour;
};

// Any TZ other than New York, or none, gets the European days, so the test has to run in a zone
// that follows one of the two calendars.
ZoneDays zoneDays() {
  const std::string zone = qEnvironmentVariable("TZ").toStdString();
  if (zone == "America/New_York") return {QDate(2025, 3, 9), QDate(2025, 11, 2), 1};
  return {QDate(2025, 3, 30), QDate(2025, 10, 26), 2};
}

TEST_F(ActivityCenterTest, SkippedTimesMatchTheJumpAndRepeatedOnesTheirFirstPass) {
  const ZoneDays days = zoneDays();
  const WallClock w(Calendar::current().zone());
  // Midnight is taken as UTC to get the local wall reading as plain seconds; w.moment then turns
  // such a reading into a real moment.
  const std::int64_t springDay = QDateTime(days.spring, QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
  const std::int64_t autumnDay = QDateTime(days.autumn, QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
  // New York skips 02:00–03:00 but repeats 01:00–02:00.
  const int skipped = days.hour == 1 ? 2 : days.hour;
  // Half past the skipped hour does not exist, and moment answers with the jump itself: in
  // Amsterdam 02:30 becomes 03:00 summer time.
  const std::int64_t jump = w.moment(springDay + skipped * 3600 + 1800);
  ASSERT_EQ(w.offset(jump) - w.offset(jump - 1), 3600) << "the moment of the jump";

  // Three hours before the jump is 23:00 on the evening before, so the start still lies ahead when
  // it is armed.
  setWall(dateFromSeconds(static_cast<double>(jump - 3 * 3600)));
  center.startMonitoring(night, {hm(skipped, 30), hm(skipped + 2, 0), false});
  runTo(dateFromSeconds(static_cast<double>(jump)));
  EXPECT_TRUE(center.inside(night)) << "began at the jump";

  const std::int64_t firstPass = w.moment(autumnDay + days.hour * 3600 + 1800);
  setWall(dateFromSeconds(static_cast<double>(firstPass - 3 * 3600)));
  center.startMonitoring(night, {hm(days.hour, 30), hm(days.hour, 45), false});
  // One second past the end. Had the schedule taken the second pass, it would still be waiting
  // here.
  runTo(dateFromSeconds(static_cast<double>(firstPass + 15 * 60 + 1)));
  EXPECT_FALSE(center.schedule(night)) << "ran in the first pass and is over";

  // A date carrying its offset names the second pass exactly.
  const std::int64_t secondPass = firstPass + 3600;
  // The same wall reading one hour later. With the offset it resolves to the second pass; without
  // it, as checked below, to the first.
  DeviceActivitySchedule exact{DateComponents::date(secondPass, w, true),
                               DateComponents::date(secondPass + 900, w, true), false};
  EXPECT_EQ(exact.intervalStart.instant(w), secondPass);
  EXPECT_EQ(DateComponents::date(secondPass, w, false).instant(w), firstPass);
  center.startMonitoring(night, exact);
  // Drops the reports of the earlier runs. The clock stands at firstPass + 901, so both edges of
  // the new schedule are still ahead, 2699 s and 3599 s on, and neither is lost.
  reports.clear();
  runTo(dateFromSeconds(static_cast<double>(secondPass + 901)));
  ASSERT_EQ(reports.size(), 2u);
}

}  // namespace
}  // namespace vamsu::lock
