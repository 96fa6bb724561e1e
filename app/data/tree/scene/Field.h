#pragma once

#include <vector>

namespace vamsu::app::tree {

// One tuft of grass of the meadow, perhaps with a flower.
struct Tuft {
  int row = 0;          // hill row, 0 back to 2 front
  int i = 0;            // index within the row
  double at = 0;        // place along the hill, 0..1
  double tall = 0;      // blade length in px before the row scale, 7..12
  int grassRank = -1;   // order in which it shows as the grass fills; -1 always shows
  int flowerRank = -1;  // order in which its flower opens; -1 never blooms
  int hueRank = -1;     // flower colour slot; -1 never blooms
  double side = 1;      // -1 or 1: where the flower head leans
  double turn = 0;      // petal rotation, 0..pi
};

// The one meadow layout of the app, grown from fixed seeds so every run and
// every frame shows the same tufts.
class Field {
 public:
  static constexpr int kRows = 3;
  static constexpr int kPerRow = 64;

  static const Field& shared();
  // Tufts shown per row for a row width: one per 22 px, 5 to 64.
  static int shownOn(double width);

  std::vector<Tuft> tufts;
  int grass = 0;    // tufts that grow with the meadow
  int flowers = 0;  // tufts that can bloom

 private:
  Field();
};

// The meadow values drawn now, each 0..1.
struct Meadow {
  double grass = 0;
  double flowers = 0;
  double droop = 0;
  double dry = 0;

  bool operator==(const Meadow&) const = default;
};

}  // namespace vamsu::app::tree
