#pragma once

#include <QString>

#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "app/data/focusmodel/FocusStore.h"
#include "app/data/focusmodel/Moment.h"

namespace vamsu::app {

// Minutes of work that ended at `end`, for the meadow.
struct MinuteRecord {
  std::optional<QString> courseId;
  Moment start;
  Moment end;
  double minutes = 0;
};

// Flower weight per course id (none for work without a course), in the order
// the courses first earned one.
using FlowerWeights = std::vector<std::pair<std::optional<QString>, double>>;

// The meadow below the forest: lush and flowering after recent work, drying
// and drooping after days without.
struct Weide {
  double lush = 0;                // 0..1
  std::optional<double> dryDays;  // days since it began to dry; none only when empty
  FlowerWeights weights;          // empty when lush is 0

  bool operator==(const Weide&) const = default;

  // Weight of minutes that ended at `end`, seen at `at`: full until two days
  // after the night that follows them, then fading out over seven days.
  static double weight(Moment end, Moment at);

  double grass() const;
  double flowers() const;
  double dry() const;
  double droop() const;

  // "Weide(0.500)", "Weide(0.500, telt 1.25 d af)".
  QString toString() const;
};

Weide weideOf(std::span<const MinuteRecord> records, Moment at);

// The index of the weight whose course owns flower slot `slot` of `slotCount`,
// the slots shared out in list order in proportion to the weights; -1 when
// nothing owns it.
int flowerShare(std::span<const double> weights, int slot, int slotCount);

// The place order of `count` flowers: the list 0..count-1 shuffled with the
// tree generator seeded with `seed`, inverted (result[value] = its position).
std::vector<int> weidePlaces(int count, std::int64_t seed);

// The meadow of the store's study rows and the running session.
class WeideOf {
 public:
  explicit WeideOf(const FocusStore& store) : store_(store) {}

  Weide weideAt(Moment at) const;
  bool hasMeadow() const;

 private:
  std::optional<QString> existing(const std::optional<QString>& courseId) const;

  const FocusStore& store_;
};

}  // namespace vamsu::app
