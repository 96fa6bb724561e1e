#include "app/data/tree/scene/Sky.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

namespace vamsu::app::tree {

namespace {

constexpr double kTilt = 0.40910517666747087;     // 23.44° in radians
constexpr double kLatitude = 0.9093165402890457;  // 52.1° in radians
constexpr double kLongitude = 5.1;                // degrees east

struct SunDay {
  SunTimes times;
  double hour = 0;
};

// New Year's midnight of the year of `t`, in the zone `t` is read in.
QDateTime newYearOf(const QDateTime& t) {
  const QDate date(t.date().year(), 1, 1);
  switch (t.timeSpec()) {
    case Qt::UTC:
      return QDateTime(date, QTime(0, 0), Qt::UTC);
    case Qt::OffsetFromUTC:
      return QDateTime(date, QTime(0, 0), Qt::OffsetFromUTC, t.offsetFromUtc());
    case Qt::TimeZone:
      return QDateTime(date, QTime(0, 0), t.timeZone());
    case Qt::LocalTime:
      break;
  }
  return QDateTime(date, QTime(0, 0), Qt::LocalTime);
}

SunDay sunDayOf(const QDateTime& t) {
  const QDateTime newYear = newYearOf(t);
  // Whole 24-hour periods of elapsed time, not calendar days: a moment after
  // the clocks went forward counts one hour less.
  const qint64 seconds = newYear.secsTo(t);
  const double n = std::floor(static_cast<double>(seconds) / 86400.0) + 1;
  const double a = 2 * kPi * (n + 10) / 365;
  const double d = -kTilt * std::cos(a);
  const double w = std::acos(std::clamp(-std::tan(kLatitude) * std::tan(d), -1.0, 1.0));
  const double half = w * 180 / kPi / 15;
  const double z = static_cast<double>(t.offsetFromUtc() / 60) / 60;
  const double noon = (z * 15 - kLongitude) / 15 + 12;
  const QTime clock = t.time();
  SunDay s;
  s.times = {noon - half, noon + half};
  s.hour = clock.hour() + clock.minute() / 60.0 + clock.second() / 3600.0;
  return s;
}

}  // namespace

SunTimes sunTimesOf(const QDateTime& local) { return sunDayOf(local).times; }

SkyPair skyAt(const QDateTime& local) {
  const SunDay s = sunDayOf(local);
  const double rise = s.times.rise;
  const double set = s.times.set;
  const double h = s.hour;
  if (rise <= h && h <= set) return {(h - rise) / (set - rise), std::nullopt};
  const double nightLength = 24 - (set - rise);
  const double since = h > set ? h - set : h + 24 - set;
  return {std::nullopt, clamp01(since / nightLength)};
}

SkyPair skyAt(Moment moment) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(moment.time_since_epoch()).count();
  // Every tree of a forest and its landscape ask for the same moment in one
  // frame, and each answer costs two local-time conversions (tens of
  // microseconds). The last answer is kept with the zone it was read in.
  struct Last {
    bool set = false;
    qint64 ms = 0;
    std::string zone;
    SkyPair pair;
  };
  thread_local Last last;
  const char* zone = std::getenv("TZ");
  const std::string_view zoneNow = zone ? std::string_view(zone) : std::string_view("\x01");
  if (last.set && last.ms == ms && last.zone == zoneNow) return last.pair;
  last.pair = skyAt(QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime));
  last.ms = ms;
  last.zone = zoneNow;
  last.set = true;
  return last.pair;
}

Moment testSkyMoment() { return localMoment(QDate(2026, 6, 21), 13, 0, 0); }

double ForestSky::glowAt(Point centre, double canvasWidth, double canvasHeight, double height) {
  double g = glowRadius(height);
  g = std::min(g, centre.y - 3);
  g = std::min(g, centre.x - 3);
  g = std::min(g, canvasWidth - centre.x - 3);
  g = std::min(g, canvasHeight - centre.y - 3);
  return std::max(0.0, g);
}

Point ForestSky::arc(double t, double top, double height, double left, double width) {
  const double g = 2 * 0.065 * height;
  const double m = std::clamp(std::min(t, 1 - t), 0.0, 0.5);
  const double y0 = top - 0.065 * height;
  double y;
  if (m >= 0.1) {
    const double k = (0.5 - m) / 0.4;
    y = (g + 3) + (y0 - (g + 3)) * (k * k);
  } else {
    const double base = top + 0.84 * height;
    const double k = 1 - m / 0.1;
    y = base + (y0 - base) * (1 - k * k);
  }
  return {left + width * (0.1 + 0.8 * t), y};
}

}  // namespace vamsu::app::tree
