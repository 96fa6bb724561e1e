#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include "app/data/tree/scene/Sky.h"

using namespace vamsu::app;
using namespace vamsu::app::tree;

namespace {

QDateTime at(int y, int mo, int d, int h, int mi, int offsetHours) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::OffsetFromUTC, offsetHours * 3600);
}

}  // namespace

struct SunCase {
  QDateTime when;
  double rise, set, day;
};

TEST(SkyAt, SunTimesAndDayFractionOfTheTable) {
  const SunCase cases[] = {
      {at(2026, 6, 21, 13, 0, 2), 5.404, 21.916, 0.460},
      {at(2026, 1, 1, 12, 0, 1), 8.865, 16.455, 0.413},
  };
  for (const SunCase& c : cases) {
    const SunTimes sun = sunTimesOf(c.when);
    EXPECT_NEAR(sun.rise, c.rise, 0.0005) << c.when.toString(Qt::ISODate).toStdString();
    EXPECT_NEAR(sun.set, c.set, 0.0005);
    const SkyPair sky = skyAt(c.when);
    ASSERT_TRUE(sky.day.has_value());
    EXPECT_FALSE(sky.night.has_value());
    EXPECT_NEAR(*sky.day, c.day, 0.0005);
  }
}

TEST(SkyAt, AMomentIsReadInTheLocalZone) {
  // 21 June 2026 13:00 local time, whatever the zone of the run.
  const Moment m = testSkyMoment();
  const QDateTime local = QDateTime::fromMSecsSinceEpoch(microsOf(m) / 1000, Qt::LocalTime);
  EXPECT_EQ(local.time(), QTime(13, 0));
  EXPECT_EQ(skyAt(m), skyAt(local));
  if (local.offsetFromUtc() == 7200) {
    ASSERT_TRUE(skyAt(m).day.has_value());
    EXPECT_NEAR(*skyAt(m).day, 0.460, 0.0005);
  }
  // The same instant read at +2 h is the table's moment, in any zone.
  const SkyPair plus2 = skyAt(local.toOffsetFromUtc(7200));
  const SkyPair table = skyAt(at(2026, 6, 21, 13, 0, 2));
  if (local.offsetFromUtc() == 7200) {
    EXPECT_EQ(plus2, table);
  }
}

TEST(SkyAt, AtSunsetTheDayTurnsIntoNight) {
  const QDateTime noonDay = at(2026, 6, 21, 0, 0, 2);
  const SunTimes sun = sunTimesOf(noonDay);
  // The last whole second of daylight and the first second after sunset.
  const int setSecond = static_cast<int>(std::floor(sun.set * 3600));
  const SkyPair before = skyAt(noonDay.addSecs(setSecond));
  const SkyPair after = skyAt(noonDay.addSecs(setSecond + 1));
  ASSERT_TRUE(before.day.has_value());
  EXPECT_NEAR(*before.day, 1.0, 1e-4);
  ASSERT_TRUE(after.night.has_value());
  EXPECT_NEAR(*after.night, 0.0, 1e-4);
  // Just before sunrise the night is almost over; after midnight it goes on.
  const int riseSecond = static_cast<int>(std::ceil(sun.rise * 3600));
  const SkyPair dawn = skyAt(noonDay.addSecs(riseSecond - 1));
  ASSERT_TRUE(dawn.night.has_value());
  EXPECT_NEAR(*dawn.night, 1.0, 1e-4);
  const SkyPair midnight = skyAt(noonDay);
  ASSERT_TRUE(midnight.night.has_value());
  EXPECT_NEAR(*midnight.night, (24 - sun.set) / (24 - (sun.set - sun.rise)), 1e-9);
}

TEST(SkyAt, DayOfTheYearCountsWholeDaysOfElapsedTime) {
  // In a zone with summer time, 00:30 on a summer day is only 23.5 h of
  // elapsed time after New Year's midnight plus whole days, so it still counts
  // as the day before: the sun times are those of the previous date.
  const QTimeZone amsterdam("Europe/Amsterdam");
  const QDateTime early(QDate(2026, 6, 21), QTime(0, 30), amsterdam);
  const QDateTime dayBefore(QDate(2026, 6, 20), QTime(12, 0), amsterdam);
  const QDateTime later(QDate(2026, 6, 21), QTime(12, 0), amsterdam);
  EXPECT_EQ(sunTimesOf(early).rise, sunTimesOf(dayBefore).rise);
  EXPECT_NE(sunTimesOf(early).rise, sunTimesOf(later).rise);
}

TEST(ForestSky, ArcPeaksAtNoonAndSetsBehindTheHills) {
  const double top = 40, height = 250, left = 100, width = 1000;
  const double g = 2 * 0.065 * height;
  const Point noon = ForestSky::arc(0.5, top, height, left, width);
  EXPECT_DOUBLE_EQ(noon.y, g + 3);
  EXPECT_DOUBLE_EQ(noon.x, left + width * 0.5);
  // At the ends of the arc the body is 0.84 of the height below the top.
  EXPECT_DOUBLE_EQ(ForestSky::arc(0, top, height, left, width).y, top + 0.84 * height);
  EXPECT_DOUBLE_EQ(ForestSky::arc(1, top, height, left, width).y, top + 0.84 * height);
  // From 0.1 on it runs from y0 toward the top.
  EXPECT_DOUBLE_EQ(ForestSky::arc(0.1, top, height, left, width).y, top - 0.065 * height);
  EXPECT_DOUBLE_EQ(ForestSky::arc(0.9, top, height, left, width).x, left + width * 0.82);
}

TEST(ForestSky, GlowShrinksThreePixelsInsideTheCanvas) {
  EXPECT_DOUBLE_EQ(ForestSky::glowRadius(250), 32.5);
  EXPECT_DOUBLE_EQ(ForestSky::glowAt({500, 200}, 1200, 400, 250), 32.5);
  EXPECT_DOUBLE_EQ(ForestSky::glowAt({500, 20}, 1200, 400, 250), 17);
  EXPECT_DOUBLE_EQ(ForestSky::glowAt({10, 200}, 1200, 400, 250), 7);
  EXPECT_DOUBLE_EQ(ForestSky::glowAt({500, 2}, 1200, 400, 250), 0);
  EXPECT_DOUBLE_EQ(ForestSky::sunRadius(250), 16.25);
  EXPECT_DOUBLE_EQ(ForestSky::moonRadius(250), 15.5);
}
