/*
 * Computes the focus pages' measurements as pure functions in logical units, with no widget and no
 * stored state. The card layout comes first: it stacks the rows, squeezes the gaps when height is
 * short and lets the card scroll when that is not enough. The picker geometry and the hush shift
 * are derived from a finished card layout, so a changed row height or gap moves them too. The
 * timing curve stands apart and solves a cubic Bézier for a given x.
 */
#include "app/ui/focusparts/FocusGeometry.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vamsu::app {

namespace {

// One coordinate of a cubic whose ends are fixed at 0 and 1, so only the two inner control values
// are passed.
double bezier(double c1, double c2, double s) {
  const double r = 1 - s;
  return 3 * c1 * r * r * s + 3 * c2 * r * s * s + s * s * s;
}

double bezierSlope(double c1, double c2, double s) {
  const double r = 1 - s;
  return 3 * c1 * r * r + 6 * (c2 - c1) * r * s + 3 * (1 - c2) * s * s;
}

// The gaps of the card between the roomy set (t = 0) and the tight set
// (t = 1): card top to visual, visual to clock, clock to subtitle, subtitle
// to pills, pills to button, button to card bottom, card bottom to the tab
// bar, and the button's size.
constexpr std::array<double, 8> kRoomy{24, 10, 4, 18, 34, 26, 54, 120};
constexpr std::array<double, 8> kTight{14, 6, 2, 12, 16, 16, 20, 96};

// Linear between the sets: the button size, index 7, is 108 at t = 0.5. Callers keep t within
// 0..1.
double gap(int i, double t) { return kRoomy[i] + (kTight[i] - kRoomy[i]) * t; }

}  // namespace

// x(s) is monotone on 0..1 for control x values inside 0..1. Newton's
// method converges in a few steps from s = x; where the slope vanishes
// (flat ends) bisection takes over, so every x finds its s.
double TimingCurve::at(double x) const {
  if (x <= 0) return 0;
  if (x >= 1) return 1;
  double s = x;
  for (int i = 0; i < 8; ++i) {
    const double err = bezier(x1, x2, s) - x;
    if (std::abs(err) < 1e-12) return bezier(y1, y2, s);
    const double slope = bezierSlope(x1, x2, s);
    if (std::abs(slope) < 1e-6) break;
    s = std::clamp(s - err / slope, 0.0, 1.0);
  }
  // Also reached when eight Newton steps were not enough. Since x(s) rises, a value below x means
  // the answer lies to the right, so lo moves up.
  double lo = 0, hi = 1;
  s = x;
  for (int i = 0; i < 60; ++i) {
    const double v = bezier(x1, x2, s);
    if (std::abs(v - x) < 1e-12) break;
    (v < x ? lo : hi) = s;
    s = (lo + hi) / 2;
  }
  return bezier(y1, y2, s);
}

FocusCardLayout FocusCardLayout::of(QSizeF area, double textScale, double top, double bar) {
  const double w = area.width();
  const double h = area.height();
  FocusCardLayout l;
  // The clock stops growing at 1.2: at text scale 1.5 it is 72 high, while the subtitle still
  // grows to 30.
  const double clockScale = std::min(textScale, 1.2);
  l.clockHeight = 60 * clockScale;
  l.subHeight = 20 * textScale;
  l.pillsHeight = std::max(20 * textScale + 16, 38.0);
  l.titleHeight = 41 * textScale;
  l.top = top;
  const double u = top + l.titleHeight + 20;
  const double rows = l.clockHeight + l.subHeight + l.pillsHeight;
  const auto room = [&](double t) {
    return h - bar - gap(6, t) - u - (gap(0, t) + gap(1, t) + gap(2, t) + gap(3, t) + gap(4, t) + gap(7, t) + gap(5, t) + rows);
  };
  const double room0 = room(0);
  double t = 0;
  // The visual wants 170. Room grows linearly with t, by 108 in all, so t is the missing share:
  // room0 = 145 gives 25 / 108, about 0.23, and exactly 170 for the visual.
  if (room0 < 170) {
    const double room1 = room(1);
    t = room1 == room0 ? 1 : std::clamp((170 - room0) / (room1 - room0), 0.0, 1.0);
  }
  l.compression = t;
  // Fully tight and still short, the visual stops at 100 and the card outgrows the area.
  const double v = std::max(room(t), 100.0);
  const double visualTop = u + gap(0, t);
  l.clockTop = visualTop + v + gap(1, t);
  l.subTop = l.clockTop + l.clockHeight + gap(2, t);
  l.pillsTop = l.subTop + l.subHeight + gap(3, t);
  l.buttonTop = l.pillsTop + l.pillsHeight + gap(4, t);
  l.buttonSize = gap(7, t);
  const double cardBottom = l.buttonTop + l.buttonSize + gap(5, t);
  const double total = cardBottom + gap(6, t) + bar;
  // Unless the 100 floor applied, total equals h up to rounding; the half unit keeps that rounding
  // from turning scrolling on.
  l.scrolls = total > h + 0.5;
  l.size = QSizeF(w, l.scrolls ? total : h);
  l.cardRect = QRectF(QPointF(20, u), QPointF(w - 20, cardBottom));
  l.visualRect = QRectF(QPointF(40, visualTop), QPointF(w - 40, visualTop + v));
  return l;
}

namespace FocusSlotGeometry {

double ringDiameter(QSizeF area) { return std::min(std::min(area.width(), area.height()) * 0.82, 220.0); }

double lockRingDiameter(double size) { return std::min(size, 248.0) * 220 / 248; }

QRectF treeBox(QSizeF area) {
  const double g = FocusCardLayout::groundIn(area);
  // 94% of the box stands above the ground. With ground at 188 and width 300 the box is 200 and
  // starts at 0; at width 150 it is 150 and starts at 47.
  const double box = std::min(area.width(), g / 0.94);
  return {(area.width() - box) / 2, g - 0.94 * box, box, box};
}

QRectF groundBar(QSizeF area) {
  const double g = FocusCardLayout::groundIn(area);
  const double inset = 0.18 * area.width();
  return {inset, g - 1.25, area.width() - 2 * inset, 2.5};
}

}  // namespace FocusSlotGeometry

FocusPickerGeometry FocusPickerGeometry::of(const FocusCardLayout& layout, double textScale) {
  const double pillScale = std::min(textScale, 1.3);
  const QRectF card = layout.cardRect;
  const double d = layout.buttonTop - card.top();
  FocusPickerGeometry g;
  // Five rows share the height above the button, less 32. d = 378 gives 69.2, capped at 60; whole
  // numbers also keep the picker from rebuilding its wheel over fractions.
  g.rowHeight = std::floor(std::clamp((d - 32) / 5, 40.0, 60.0));
  const double wheelHeight = 5 * g.rowHeight;
  // The inner max keeps the upper bound at 8 or more, as std::clamp needs. For d = 378 the
  // 300-high wheel starts at 27.66.
  const double wheelTop = std::clamp(0.47 * d - wheelHeight / 2, 8.0, std::max(d - wheelHeight - 8, 8.0));
  g.wheel = QRectF(0, wheelTop, card.width(), wheelHeight);
  // Coordinates are relative to the card. A card 350 wide caps the pills at 150 and starts them at
  // 19; one 300 wide gives 132 each from 12.
  const double pillWidth = std::min((card.width() - 24 - 12) / 2, 150.0);
  const double pillHeight = std::max(17 * pillScale + 26, 48.0);
  const double rowWidth = 2 * pillWidth + 12;
  const double left = (card.width() - rowWidth) / 2;
  const double y = d + (layout.buttonSize - pillHeight) / 2;
  g.cancel = QRectF(left, y, pillWidth, pillHeight);
  g.done = QRectF(left + pillWidth + 12, y, pillWidth, pillHeight);
  return g;
}

// A child that fits is centred; a taller one keeps the row's bottom edge and grows upward,
// stopping at 0. For top 300 and height 38, a child of 60 lands at 278.
double focusPillsRowY(double top, double height, double childHeight) {
  if (childHeight <= height) return top + (height - childHeight) / 2;
  return std::max(top + height - childHeight, 0.0);
}

double focusFrameSide(QSizeF area, double bottomInset, double textScale) {
  const double s = textScale;
  const double a = std::max(area.height() - bottomInset, 0.0);
  const double b = std::max(20 * s + 20, 40.0);
  const double c = std::max(22 * s, 44.0);
  const double reserve = 48 * s + 14 + 6 + 20 * s + 22 + b + 28 + 12 + 52;
  // For a 390 by 772 area with inset 86 at scale 1, a is 686 and the limit 305.14, so 43% of a,
  // 294.98, decides.
  const double limit = a - (0.01 * a + 52) - (reserve + c) - 36;
  const double side = std::min({area.width() - 32, 0.43 * a, limit});
  // The 140 floor is applied last and beats the limit, so on a short page the column may exceed
  // the height and scroll.
  return std::max(std::min(side, 420.0), 140.0);
}

FocusRoundGeometry FocusRoundGeometry::of(double size) {
  const double inner = 80 * size / 112;
  return {inner, (size - inner) / 2, 0.1 * size};
}

double focusHushShift(const FocusCardLayout& layout, double viewportHeight, double treeTop, double h) {
  const double t = std::clamp(treeTop, 0.0, layout.visualRect.height());
  // Brings the middle of the span from the tree's top to 22 below the clock to the viewport's
  // middle, scaled by h. A span of 105 to 347 in a viewport of 700 moves by 124, or 62 at h = 0.5.
  return (viewportHeight / 2 - (layout.visualRect.top() + t + layout.clockTop + layout.clockHeight + 22) / 2) * h;
}

}  // namespace vamsu::app
