#pragma once

#include <QColor>

#include <optional>
#include <vector>

#include "app/data/focusmodel/Moment.h"
#include "app/data/tree/scene/Field.h"
#include "app/ui/theme/AppColors.h"

class QPainter;
class QSize;

namespace vamsu::app::tree {

struct RowFrame;

// The forest's landscape behind the trees: the sky with the sun or the moon
// and stars where they really are, two drifting clouds, three rows of hills
// and the meadow. Every frame is computed from these values alone.
class LandPainter {
 public:
  struct Params {
    double clock = 0;    // seconds; clouds, stars and grass move with it
    Moment sky{};        // the moment whose sky is drawn
    double left = 0;     // x of the tree row's left end
    double width = 0;    // width of the tree row
    double height = 250; // scene height below the sky band
    bool dark = false;
    QColor background, surface, line, text, soft;
    QColor accent;  // 0xFFA84D17 / 0xFFEE9A5E
    QColor green;
    QColor ochre;   // 0xFF7E6229 / 0xFFD6C29A
    Meadow meadow;
    std::vector<double> weights;                // general time first, then one per course
    std::vector<std::optional<QColor>> colours; // none for general time, then the course colours

    // Takes the theme's colours: its warning colour is the warm accent, its
    // good colour the green and its accent the ochre.
    void colourWith(const AppColors& c);
  };

  explicit LandPainter(Params params) : p_(std::move(params)) {}

  void paint(QPainter& canvas, const QSize& size) const;
  // The clock repaints every frame by itself; this tells whether anything
  // else calls for a new picture.
  bool shouldRepaint(const LandPainter& old) const;

  const Params& params() const { return p_; }

 private:
  void paintSky(QPainter& canvas, double w, double h, double top) const;
  void paintClouds(QPainter& canvas, double top) const;
  void paintRows(QPainter& canvas, double w, double h) const;
  struct StaticLayers;
  const StaticLayers* staticLayers(QPainter& canvas, double w, double h, const RowFrame& f) const;
  void paintHill(QPainter& canvas, int row, const RowFrame& f) const;
  void paintBlades(QPainter& canvas, int row, const RowFrame& f) const;
  void paintFade(QPainter& canvas, double h) const;

  Params p_;
};

}  // namespace vamsu::app::tree
