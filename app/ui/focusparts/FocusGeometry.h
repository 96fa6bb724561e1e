#pragma once

#include <QRectF>
#include <QSizeF>

namespace vamsu::app {

// The geometry the focus faces share, in logical units and free of widgets:
// the widgets place their children at these lengths times the page's zoom.

// A cubic Bézier timing curve from (0, 0) to (1, 1) through two control
// points: y at x, with x clamped to 0..1.
struct TimingCurve {
  double x1, y1, x2, y2;
  double at(double x) const;

  // The glide of the wheels and the tree growth's ease-out cubic.
  static TimingCurve easeOutCubic() { return {0.215, 0.61, 0.355, 1.0}; }
  // The standard ease-in-out (not Qt's InOutCubic, which is a polynomial).
  static TimingCurve easeInOut() { return {0.42, 0, 0.58, 1}; }
};

// The focus card cut into its rows. y is measured from the top of the
// scrolling card area.
struct FocusCardLayout {
  QSizeF size;  // the area: the given width and height, or taller when the rows do not fit
  double top = 0;
  double titleHeight = 0;
  QRectF cardRect;
  QRectF visualRect;
  double clockTop = 0, clockHeight = 0;
  double subTop = 0, subHeight = 0;
  double pillsTop = 0, pillsHeight = 0;
  double buttonTop = 0, buttonSize = 0;
  double compression = 0;  // 0 roomy .. 1 tight

  // `top` is the page's top (the title row's top), `bar` what the tab bar
  // takes at the bottom, `textScale` the page's text scale.
  static FocusCardLayout of(QSizeF area, double textScale, double top, double bar);
  // The ground line of a visual area of that size.
  static double groundIn(QSizeF visual) { return visual.height() - 8; }
  // The rows need more than the given height: the card scrolls.
  bool scrolls = false;
};

// Where the picture stands in a card's visual area.
namespace FocusSlotGeometry {
// The diameter of a ring in the area.
double ringDiameter(QSizeF area);
// The lock ring's diameter for a ring of that size: min(size, 248) × 220 / 248.
double lockRingDiameter(double size);
// The square box of the tree: its foot (at 94 % of the box) on the ground
// line, the box hanging 6 % below it.
QRectF treeBox(QSizeF area);
// The ground bar under the tree.
QRectF groundBar(QSizeF area);
}  // namespace FocusSlotGeometry

// The time picker laid over a card: the wheel and the two pills of the
// button row, relative to the card's top left.
struct FocusPickerGeometry {
  double rowHeight = 0;
  QRectF wheel;   // five rows high, across the card
  QRectF cancel;  // the cancel pill
  QRectF done;    // the done pill

  static FocusPickerGeometry of(const FocusCardLayout& layout, double textScale);
};

// The pills row: where a child of that height goes in the band from `top`,
// `height` high (centred, or growing upwards when taller, never above 0).
double focusPillsRowY(double top, double height, double childHeight);

// The side of the square visual of the touch-moment page for an area of
// that size over a bottom inset.
double focusFrameSide(QSizeF area, double bottomInset, double textScale);

// The big round button's inner column: the inner width and the room at each
// side and above and below.
struct FocusRoundGeometry {
  double inner = 0;
  double side = 0;
  double vertical = 0;
  static FocusRoundGeometry of(double size);
};

// How far the hushed card moves its visual and clock down at hush `h`, so
// that at full hush the band from the tree's top to 22 under the clock is
// centred in the viewport.
double focusHushShift(const FocusCardLayout& layout, double viewportHeight, double treeTop, double h);

}  // namespace vamsu::app
