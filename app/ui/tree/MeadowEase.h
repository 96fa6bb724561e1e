#pragma once

#include <optional>

#include "app/data/tree/scene/Field.h"

namespace vamsu::app::tree {

// The forest's meadow as drawn: it eases toward the newest reading of the
// store, at once when it grows, but a meadow that falls keeps its old
// target for 4 s (a recovery within them cancels the hold). Without a
// ticker it shows each reading directly.
class MeadowEase {
 public:
  static constexpr double kHold = 4;     // s
  static constexpr double kEase = 0.7;   // s, time constant

  // A reading of the store at ticker time `clock`.
  void read(const Meadow& latest, double clock, bool ticking);
  // One ticker frame at `t` seconds.
  void tick(double t);

  const Meadow& drawn() const { return meadow_; }
  const Meadow& target() const { return shown_; }
  bool holding() const { return holdSince_.has_value(); }

 private:
  Meadow meadow_;
  Meadow shown_;
  Meadow latest_;
  bool started_ = false;
  std::optional<double> holdSince_;
  double clock_ = 0;
};

}  // namespace vamsu::app::tree
