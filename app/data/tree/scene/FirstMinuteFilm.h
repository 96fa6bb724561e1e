#pragma once

#include <optional>

#include "app/data/tree/FirstMinute.h"

// The first focus minute on an empty plot as a film: the seed falls into the
// soil in the first 2.4 s, sprouts by 9 s, straightens between 24 and 34 s
// and the film ends at 60 s. All times are seconds.
namespace vamsu::app::tree {

class TreeShape;

// The stage shown after `seconds`: 60 from 60 s on; with `still`
// (animations off) the stage of the quarter minute; else the seconds.
double firstMinuteStage(bool still, double seconds);
// How far the seed still has to fall at a stage: 1 at 0, 0 from 2.4 s on.
double firstMinuteFall(double stage);
// The growth-film progress 0..1 a stage shows for the tree after 60 s.
double firstReveal(const TreeShape& shape, const TreeState& after, double stage);
// The elapsed seconds a view shows: the base it last saw, run on by the
// clock for at most 1.5 s while it animates and the minute moves, 0..60.
double firstSecondsOf(const std::optional<FirstMinute>& first, bool moves, double base, double at,
                      double now);

}  // namespace vamsu::app::tree
