#pragma once

#include <QColor>

#include <array>
#include <optional>

#include "app/data/focusmodel/Moment.h"
#include "app/data/tree/FirstMinute.h"
#include "app/data/tree/TreeState.h"
#include "app/data/tree/scene/Look.h"

class QPainter;
class QSizeF;

namespace vamsu::app {
struct AppColors;
}

namespace vamsu::app::tree {

class TreeShape;
struct TreeScene;

// Draws one course tree into a square box: soil, wood, leaves, blossoms,
// fruit, seed leaves and the animals of an old tree. It keeps nothing between
// frames: a frame follows from these values, the shape and the wind clock.
// The shape is only read.
class TreePainter {
 public:
  struct Params {
    const TreeShape* shape = nullptr;
    TreeState state;
    double clock = 0;  // the shared wind clock in seconds
    double grow = 1;   // growth film progress; 1 = the tree stands in `state`
    double fit = 1;    // exponent of the camera zoom
    bool ground = false;
    QColor wood, ink, soft, line, blossom, fruit, shade, accent;
    std::array<QColor, 3> tones;  // base, darker, lighter
    std::optional<double> mix;    // transition 0..1 for the sprout and blends from `from`
    std::optional<Look> from;
    std::optional<double> tickFrom;
    double tickAt = 0;
    bool moving = false;
    std::optional<double> flyFrom;
    int skyTick = 0;
    bool sprouting = false;
    std::optional<double> sproutStage;
    std::optional<FirstMinute> first;
    double firstBase = 0;
    double firstAt = 0;
    bool firstMoves = false;
    bool firstStill = false;
    bool lockScreen = false;
    Moment sky{};  // the moment whose sky decides day and night

    // The tree of a course in `course`'s colour on the theme's palette,
    // `haze` of the way toward the background (0: none). The one way every
    // tree takes its colours: a view, its PNG, the tests and the benchmarks.
    void colourWith(const AppColors& c, const QColor& course, double haze = 0);
  };

  explicit TreePainter(Params params) : p_(std::move(params)) {}

  void paint(QPainter& canvas, const QSizeF& size) const;
  bool shouldRepaint(const TreePainter& old) const;
  // The mode of this frame (sprouting, first minute or steady) as the scene
  // it draws: state, looks, transition ease, film progress, first-minute
  // stage, soil and its rise.
  TreeScene sceneOf(double side) const;

  const Params& params() const { return p_; }

  // The earth of a seed being planted: ink 35 % toward accent, then 60 %
  // toward line.
  QColor soilColor() const;
  // The background colour at alpha a.
  QColor bg(double a) const;

 private:
  Params p_;
};

}  // namespace vamsu::app::tree
