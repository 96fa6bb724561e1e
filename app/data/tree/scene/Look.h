#pragma once

#include "app/data/tree/TreeState.h"

namespace vamsu::app::tree {

// What the tree painter shows of a growth state, as six doubles so that two
// looks blend during a transition.
struct Look {
  double shown = 0;     // displayed growth
  double fresh = 0;     // today's study seconds / 120
  double weeksMet = 0;
  double weekMet = 0;   // 1 when this week's goal is met
  double empty = 0;     // 1 for an empty plot
  double age = 0;

  static Look of(const TreeState& state);
  // a + (b - a) t per field, unclamped.
  static Look lerp(const Look& a, const Look& b, double t);
  Look withFresh(double x) const;

  bool operator==(const Look&) const = default;
};

}  // namespace vamsu::app::tree
