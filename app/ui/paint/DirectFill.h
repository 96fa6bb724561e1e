#pragma once

#include <QRect>
#include <QRgb>
#include <QTransform>

class QImage;
class QPainter;
class QPointF;

namespace vamsu::app {

// Small antialiased polygons in one solid colour, filled straight into the
// image a painter draws on. A tree draws its leaves by the hundred each
// frame, a few dozen pixels each, and QPainter's work around each fill
// (state, outline conversion, span set-up) costs more than those pixels.
// The coverage of every pixel is the exact area the polygon covers in it,
// as QPainter's antialiasing computes it, and it is laid over the pixel as
// QPainter's source-over does.
//
// It only takes a painter that draws onto a premultiplied ARGB or an
// opaque RGB image through Qt's raster engine, with antialiasing on, full opacity,
// source-over, no clip of its own and a device clip of one rectangle at
// most; anything else (a recording device, a dimmed layer, a clipped
// repaint) is left to QPainter.
class DirectFill {
 public:
  explicit DirectFill(QPainter& canvas);

  bool ready() const { return image_ != nullptr; }

  // Fills the closed polygon `points`, given in the coordinates `toWorld`
  // maps to the painter's world coordinates, in `colour`. False, with
  // nothing drawn, when it is not ready or the polygon reaches outside the
  // clip: then the caller draws it with QPainter.
  bool fill(const QPointF* points, int count, const QTransform& toWorld, QRgb colour);

 private:
  QImage* image_ = nullptr;
  QTransform worldToDevice_;
  QRect clip_;
};

}  // namespace vamsu::app
