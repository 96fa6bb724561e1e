#pragma once

#include <QRect>
#include <QRgb>
#include <QTransform>

#include <climits>

class QImage;
class QPainter;
class QPointF;

namespace vamsu::app {

// Small antialiased shapes in one solid colour, filled straight into the
// image a painter draws on. A tree draws its leaves by the hundred each
// frame and the meadow its blades, a few dozen pixels each, and QPainter's
// work around each fill (state, outline conversion, span set-up) costs more
// than those pixels. The coverage of every pixel is the exact area the
// shape covers in it, as QPainter's antialiasing computes it, and it is
// laid over the pixel as QPainter's source-over does.
//
// It only takes a painter that draws onto a premultiplied ARGB or an
// opaque RGB image through Qt's raster engine, with antialiasing on, full
// opacity, source-over, no clip of its own and a device clip of one
// rectangle at most; anything else (a recording device, a dimmed layer, a
// clipped repaint) is left to QPainter.
class DirectFill {
 public:
  explicit DirectFill(QPainter& canvas);

  // Whether the painter's device can be drawn on directly at all, and
  // whether the painter's state allows it now (clip, opacity, composition
  // and antialiasing change while a frame is drawn).
  bool ready() const { return image_ != nullptr; }
  bool readyNow() const;

  // Fills the closed polygon `points`, given in the coordinates `toWorld`
  // maps to the painter's world coordinates, in the premultiplied `colour`.
  // False, with nothing drawn, when it is not ready or the polygon reaches
  // outside the clip: then the caller draws it with QPainter.
  bool fill(const QPointF* points, int count, const QTransform& toWorld, QRgb colour);
  // The same for several closed polygons filled as one shape with the
  // winding rule, all turning the same way: `ends[k]` is one past the last
  // point of polygon k.
  bool fill(const QPointF* points, const int* ends, int polygons, const QTransform& toWorld, QRgb colour);

  // A round-capped line from `from` to `to`, `width` wide, drawn as
  // QPainter's raster engine draws a pen no wider than one device pixel: a
  // line one pixel across, antialiased along its length and reaching half
  // a pixel past either end, laid in `colour` (premultiplied) scaled by the
  // width. False, with nothing drawn, when the pen is wider than a pixel
  // there, when the line has no length (QPainter draws a dot), when it is
  // not ready, or when the line reaches outside the clip.
  bool line(QPointF from, QPointF to, double width, const QTransform& toWorld, QRgb colour);

  // For shapes drawn by the hundred under transforms of their own: the
  // transform from the painter's world coordinates to the device, once,
  // and the fill and line given a transform straight to the device. Only
  // while `readyNow()` holds and for an affine transform.
  QTransform worldToDevice() const { return worldToDevice_; }
  // `rowLimit` lays only the device rows above it: what a painter clipped
  // to a rectangle whose bottom edge maps to that row shows.
  bool fillOnDevice(const QPointF* points, const int* ends, int polygons, const QTransform& toDevice, QRgb colour,
                    int rowLimit = INT_MAX);
  bool lineOnDevice(QPointF from, QPointF to, double width, const QTransform& toDevice, QRgb colour);

 private:
  QPainter* canvas_ = nullptr;
  QImage* image_ = nullptr;
  uchar* bits_ = nullptr;
  qsizetype stride_ = 0;
  QTransform worldToDevice_;
  QRect clip_;
};

// While a scope lives, the small shapes (SmallShapes) drawn with its
// painter on this thread are filled with a DirectFill where they can be.
class DirectScope {
 public:
  explicit DirectScope(QPainter& canvas);
  ~DirectScope();
  DirectScope(const DirectScope&) = delete;
  DirectScope& operator=(const DirectScope&) = delete;

  // The fill of the innermost scope of `canvas`, when its state allows one
  // now; else null.
  static DirectFill* of(QPainter& canvas);

  // The switch: off, every shape is drawn by QPainter. On unless
  // TIRLU_DIRECT_FILL is "0" when first asked; tests and the measures set
  // it both ways.
  static bool enabled();
  static void setEnabled(bool on);

 private:
  QPainter& canvas_;
  DirectFill fill_;
  DirectScope* outer_;
};

}  // namespace vamsu::app
