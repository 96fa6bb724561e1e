/*
 * Keeps a target that readings set and a drawn meadow that each tick moves part of the way toward
 * it.
 */
#include "app/ui/tree/MeadowEase.h"

#include <algorithm>
#include <cmath>

namespace vamsu::app::tree {

void MeadowEase::read(const Meadow& latest, double clock, bool ticking) {
  latest_ = latest;
  if (!ticking || !started_ ||
      (latest.grass >= shown_.grass - 0.004 && latest.flowers >= shown_.flowers - 0.004)) {
    shown_ = latest;
    holdSince_.reset();
  } else if (!holdSince_) {
    // Further low readings leave this start time alone, so they can't stretch the hold; tick()
    // ends it with the newest reading.
    holdSince_ = clock;
  }
  if (!started_ || !ticking) {
    meadow_ = shown_;
    started_ = true;
  }
}

void MeadowEase::tick(double t) {
  // A step of 0.7 s closes 1 - 1/e, about 63 %, of the gap.
  const double k = 1 - std::exp(-std::clamp(t - clock_, 0.0, 1.0) / kEase);
  if (holdSince_ && t - *holdSince_ >= kHold) {
    shown_ = latest_;
    holdSince_.reset();
  }
  const auto ease = [k](double& v, double target) { v = v + (target - v) * k; };
  ease(meadow_.grass, shown_.grass);
  ease(meadow_.flowers, shown_.flowers);
  ease(meadow_.droop, shown_.droop);
  ease(meadow_.dry, shown_.dry);
  clock_ = t;
}

}  // namespace vamsu::app::tree
