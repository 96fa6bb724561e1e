#pragma once

#include <optional>

#include "app/data/focusmodel/Moment.h"
#include "app/data/tree/shape/TreeMath.h"

class QDateTime;

namespace vamsu::app::tree {

// Where the sun is in its day or the moon in its night: exactly one of the
// two is set. day runs from sunrise (0) to sunset (1), night from sunset (0)
// to the next sunrise (1).
struct SkyPair {
  std::optional<double> day;
  std::optional<double> night;

  bool operator==(const SkyPair&) const = default;
};

// The sky over the middle of the Netherlands (52.1° N, 5.1° E) at a moment,
// from its day of the year, clock time and zone offset in the zone it is
// read in: the local zone for a Moment, the date-time's own zone otherwise.
SkyPair skyAt(const QDateTime& local);
SkyPair skyAt(Moment moment);

// The sunrise and sunset of the moment's day in local clock hours.
struct SunTimes {
  double rise = 0;
  double set = 0;
};
SunTimes sunTimesOf(const QDateTime& local);

// The moment the painters show under the test marker: 21 June 2026 13:00
// local time.
Moment testSkyMoment();

// Sizes and paths of the sun and moon over the forest's scene height.
struct ForestSky {
  static double sunRadius(double height) { return 0.065 * height; }
  static double moonRadius(double height) { return 0.062 * height; }
  static double glowRadius(double height) { return 2 * 0.065 * height; }
  // The glow radius that stays 3 px inside the canvas around `centre`.
  static double glowAt(Point centre, double canvasWidth, double canvasHeight, double height);
  // Where the body stands at fraction t of its day or night; y down.
  static Point arc(double t, double top, double height, double left, double width);
};

}  // namespace vamsu::app::tree
