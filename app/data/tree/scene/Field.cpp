/*
 * Lays out the meadow's tufts once, on the first call of shared(), and gives later callers the
 * same instance. The constructor draws each tuft's looks, counts those that fill in, then deals
 * out ranks over exactly those counts.
 */
#include "app/data/tree/scene/Field.h"

#include <algorithm>
#include <cmath>

#include "app/data/tree/Weide.h"
#include "app/data/tree/shape/TreeMath.h"
#include "app/data/tree/shape/TreeRandom.h"

namespace vamsu::app::tree {

const Field& Field::shared() {
  static const Field field;
  return field;
}

int Field::shownOn(double width) {
  // A 660 px row shows 30 tufts, a 50 px row still 5.
  return static_cast<int>(std::clamp(std::round(width / 22), 5.0, 64.0));
}

Field::Field() {
  struct Record {
    bool always;
    bool bloom;
    Tuft tuft;
  };
  // The order of draws fixes the layout: adding, dropping or swapping one changes the tufts after
  // it.
  TreeRandom random(7);
  std::vector<Record> records;
  records.reserve(kRows * kPerRow);
  for (int r = 0; r < kRows; ++r) {
    for (int i = 0; i < kPerRow; ++i) {
      Record rec{};
      rec.tuft.row = r;
      rec.tuft.i = i;
      rec.tuft.at = std::fmod(i * 0.6180339887 + 0.5 + r * 0.29, 1.0);
      rec.tuft.tall = 7 + 5 * random.nextDouble();
      rec.bloom = random.nextDouble() < 0.5;
      rec.tuft.side = random.nextInt(2) != 0 ? -1.0 : 1.0;
      rec.tuft.turn = random.nextDouble() * kPi;
      rec.always = r >= 1 && (i == 1 || i == 4);
      records.push_back(rec);
    }
  }
  for (const Record& rec : records) {
    if (rec.always) continue;
    grass += 1;
    if (rec.bloom) flowers += 1;
  }
  const std::vector<int> a = weidePlaces(grass, 11);
  // Opening order and colour are shuffled with different seeds, so a flower's hue does not follow
  // its rank.
  const std::vector<int> b = weidePlaces(flowers, 12);
  const std::vector<int> c = weidePlaces(flowers, 13);
  int k = 0;
  int j = 0;
  tufts.reserve(records.size());
  for (Record& rec : records) {
    if (!rec.always) {
      rec.tuft.grassRank = a[k++];
      if (rec.bloom) {
        rec.tuft.flowerRank = b[j];
        rec.tuft.hueRank = c[j];
        ++j;
      }
    }
    tufts.push_back(rec.tuft);
  }
}

}  // namespace vamsu::app::tree
