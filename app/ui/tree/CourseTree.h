#pragma once

#include <QString>

#include "app/data/tree/scene/FirstMinuteFilm.h"
#include "app/data/tree/shape/TreeShape.h"

namespace vamsu::app::tree {

// The course tree view. Its timing of the first focus minute is here; the
// functions themselves live with the film in the app core.
class CourseTree {
 public:
  static double firstMinuteStage(bool still, double seconds) { return tree::firstMinuteStage(still, seconds); }
  static double firstMinuteFall(double stage) { return tree::firstMinuteFall(stage); }
  // The film progress the first minute of the tree of `code` shows.
  static double firstMinuteReveal(const QString& code, const TreeState& after, bool still, double seconds) {
    return firstReveal(TreeShape::of(code), after, tree::firstMinuteStage(still, seconds));
  }
  static double firstReveal(const TreeShape& shape, const TreeState& after, double stage) {
    return tree::firstReveal(shape, after, stage);
  }
};

}  // namespace vamsu::app::tree
