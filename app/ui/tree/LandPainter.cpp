/*
 * Draws one frame of a landscape with QPainter from the values in p_: sky with stars and moon or
 * sun, two drifting clouds, then three rows of hills with grass and flowers, back to front. The
 * motion of stars, clouds, blades and stems comes from the clock in p_ alone, so a frame keeps no
 * state of its own. What the clock does not move, the hills, clumps and ground fade, is kept as
 * images in a small cache per thread and laid between the moving blades. Where such images would
 * not land on whole device pixels, the same paint methods draw straight onto the canvas. Rows
 * share one RowFrame, which must be filled before any hill or blade is drawn.
 */
#include "app/ui/tree/LandPainter.h"

#include <QImage>
#include <QLineF>
#include <QLinearGradient>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "app/data/tree/Weide.h"
#include "app/data/tree/scene/Sky.h"
#include "app/data/tree/scene/Tones.h"
#include "app/data/tree/shape/TreeMath.h"
#include "app/data/tree/shape/TreeRandom.h"
#include "app/ui/paint/DirectFill.h"
#include "app/ui/paint/SmallShapes.h"
#include "app/ui/tree/TreeColors.h"

namespace vamsu::app::tree {

namespace {

// These tables are indexed by row, 0 at the back. A ridge's mean height is a share of the scene
// height: at 220 px the rows stand 44, 27.5 and 11 px above the bottom.
constexpr std::array<double, 3> kBase = {0.2, 0.125, 0.05};
// Share of the scene width left free at each side. The front row's negative value makes its hill
// overhang both edges by 2 %.
constexpr std::array<double, 3> kInset = {0.1, 0.04, -0.02};
// How far a hill's colour goes from background to surface; lower values let the back rows sink
// into the page.
constexpr std::array<double, 3> kHill = {0.45, 0.72, 1.0};
constexpr std::array<double, 3> kScale = {0.8, 0.9, 1.0};
// How far grass and clumps go from the hill's own colour to their full tone, so distant rows show
// less contrast.
constexpr std::array<double, 3> kBlend = {0.55, 0.78, 1.0};
constexpr std::array<double, 3> kPetalAlpha = {0.75, 0.9, 1.0};
// Lean of a tuft's five blades in radians from upright, negative to the left; kBladeLength pairs
// with it by index.
constexpr std::array<double, 5> kBladeOffset = {-0.5, -0.24, 0, 0.24, 0.5};
constexpr std::array<double, 5> kBladeLength = {0.6, 0.85, 1.0, 0.8, 0.55};

}  // namespace

// Copies the palette only. The names do not match one to one: accent takes the theme's warn and
// ochre takes its accent.
void LandPainter::Params::colourWith(const AppColors& c) {
  background = c.background;
  surface = c.surface;
  line = c.line;
  text = c.text;
  soft = c.textSoft;
  accent = c.warn;
  green = c.good;
  ochre = c.accent;
}

bool LandPainter::shouldRepaint(const LandPainter& old) const {
  const Params& o = old.p_;
  return p_.left != o.left || p_.width != o.width || p_.height != o.height || p_.dark != o.dark ||
         p_.background != o.background || !(p_.meadow == o.meadow) || p_.weights != o.weights ||
         p_.colours != o.colours;
}

void LandPainter::paint(QPainter& canvas, const QSize& size) const {
  const double w = size.width();
  const double h = size.height();
  // The sky band above the scene proper; zero when the widget is no higher than the scene.
  const double top = std::max(h - p_.height, 0.0);
  canvas.save();
  canvas.setRenderHint(QPainter::Antialiasing, true);
  const DirectScope direct(canvas);
  // Order is depth: clouds pass over sun and moon, and the hills cover whatever hangs low.
  paintSky(canvas, w, h, top);
  paintClouds(canvas, top);
  paintRows(canvas, w, h);
  canvas.restore();
}

void LandPainter::paintSky(QPainter& canvas, double w, double h, double top) const {
  const double a = p_.height;
  const double b = p_.left;
  const double c = p_.width;
  const double t = p_.clock;
  const SkyPair sky = skyAt(p_.sky);
  canvas.setPen(Qt::NoPen);
  // Night is asked first, so it wins if both values are set; with neither, no stars, moon or sun
  // are drawn.
  if (sky.night) {
    const double q = *sky.night;
    // The same 16 stars every frame: the generator starts from its seed anew.
    TreeRandom random(7);
    // Stars fade in over the first 0.07 of the night and out over the last: q = 0.035 gives half
    // strength. A light theme keeps 0.3 of that.
    const double fade = clamp01(std::min(q, 1 - q) / 0.07) * (p_.dark ? 1.0 : 0.3);
    for (int k = 0; k < 16; ++k) {
      // All five numbers are drawn before the loop can skip a star. A skip between them, or a draw
      // under a condition, would shift every later star to another place.
      const double r1 = random.nextDouble();
      const double r2 = random.nextDouble();
      const double r3 = random.nextDouble();
      const double r4 = random.nextDouble();
      const double r5 = random.nextDouble();
      const double x = (0.04 + 0.92 * r1) * c + b;
      const double y = (0.06 + 0.94 * r2) * (0.3 * a + top);
      const double speed = 0.5 + 0.9 * r3;
      const double phase = 6.28 * r4;
      const double radius = 0.7 + 0.7 * r5;
      // Twinkle: the sine moves the alpha between 0.35 and 0.65 before the fade.
      const double alpha = ((0.5 * std::sin(speed * t + phase) + 0.5) * 0.3 + 0.35) * fade;
      if (alpha <= 0) continue;
      canvas.setBrush(withAlpha(p_.text, alpha));
      canvas.drawEllipse(QPointF(x, y), radius, radius);
    }
    const Point m = ForestSky::arc(q, top, a, b, c);
    const double r = ForestSky::moonRadius(a);
    QPainterPath moon;
    moon.addEllipse(QPointF(m.x, m.y), r, r);
    QPainterPath bite;
    // The crescent is the moon's disc minus a slightly smaller one shifted right and up, which
    // leaves the lit part at the lower left.
    bite.addEllipse(QPointF(m.x + 0.5 * r, m.y - 0.28 * r), 0.92 * r, 0.92 * r);
    canvas.setBrush(withAlpha(p_.text, 0.9));
    canvas.drawPath(moon.subtracted(bite));
  } else if (sky.day) {
    const double pday = *sky.day;
    const Point centre = ForestSky::arc(pday, top, a, b, c);
    // Zero at midday, one at both ends of the day, so the sun turns towards the accent colour when
    // low. In the light theme the share runs from 0.35 at noon to 0.75 at the ends; at pday = 1/6,
    // e is 0.5 and the share 0.45.
    const double e = 1 - std::sin(pday * kPi);
    const QColor base = p_.dark ? p_.text : p_.surface;
    const double toward = p_.dark ? 0.55 * e * e + 0.22 : 0.4 * e * e + 0.35;
    const QColor sun = mix(base, p_.accent, toward);
    const double R = ForestSky::sunRadius(a);
    const double G = ForestSky::glowAt(centre, w, h, a);
    // A glow radius of zero or less draws no halo, which also keeps the division below defined.
    if (G > 0) {
      // The falloff starts at the sun's rim, not its centre: stops are squeezed into the range
      // from R / G to 1. The alphas are (1 - stop) squared, so the halo ends without an edge.
      const double e2 = std::min(R / G, 1.0);
      QRadialGradient glow(QPointF(centre.x, centre.y), G);
      static constexpr std::array<double, 5> kStops = {0, 0.25, 0.5, 0.75, 1};
      static constexpr std::array<double, 5> kAlphas = {1, 0.5625, 0.25, 0.0625, 0};
      const double strength = p_.dark ? 0.3 : 0.8;
      for (std::size_t k = 0; k < kStops.size(); ++k) {
        glow.setColorAt(kStops[k] * (1 - e2) + e2, withAlpha(sun, sun.alphaF() * kAlphas[k] * strength));
      }
      canvas.setBrush(glow);
      canvas.drawEllipse(QPointF(centre.x, centre.y), G, G);
    }
    canvas.setBrush(sun);
    canvas.drawEllipse(QPointF(centre.x, centre.y), R, R);
  }
}

void LandPainter::paintClouds(QPainter& canvas, double top) const {
  const double a = p_.height;
  const double b = p_.left;
  const double c = p_.width;
  const double t = p_.clock;
  const QColor cloud = p_.dark ? withAlpha(mix(p_.surface, p_.text, 0.16), 0.55) : p_.surface;
  canvas.setPen(Qt::NoPen);
  static constexpr std::array<double, 2> kHeight = {0.07, 0.3};
  static constexpr std::array<double, 2> kWidth = {0.3, 0.22};
  static constexpr std::array<double, 2> kStart = {0.2, 0.62};
  static constexpr std::array<double, 2> kSpeed = {3.2, 2.1};
  for (std::size_t k = 0; k < 2; ++k) {
    const double y = kHeight[k] * a + top;
    const double d = kWidth[k] * a;
    // A cloud's path runs from d left of the scene to d right of it, then starts over.
    const double span = 2 * d + c;
    double wrapped = std::fmod(kStart[k] * c + kSpeed[k] * t, span);
    // fmod keeps the sign of its first operand, so a negative clock would otherwise put the cloud
    // left of its path.
    if (wrapped < 0) wrapped += span;
    const double x = b - d + wrapped;
    const double f = std::min(x - b + d, b + c + d - x);
    // Opacity grows with the distance to the nearer end of the path and is zero there, which hides
    // the jump when the cloud wraps. With a = 200 and c = 400 the first cloud has d = 60 and span
    // 520; at clock 150 it has wrapped to 40, giving 40 / 84, about 0.48.
    const double alpha = clamp01(f / (1.4 * d));
    if (alpha <= 0) continue;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(x - d / 2, y, d, 0.2 * d), 0.1 * d, 0.1 * d);
    shape.addEllipse(QPointF(x - 0.16 * d, y + 0.02 * d), 0.15 * d, 0.15 * d);
    shape.addEllipse(QPointF(x + 0.1 * d, y - 0.02 * d), 0.2 * d, 0.2 * d);
    // The default odd-even rule would cut holes where the body and puffs overlap. One path also
    // keeps a translucent cloud evenly tinted.
    shape.setFillRule(Qt::WindingFill);
    canvas.setBrush(faded(cloud, alpha));
    canvas.drawPath(shape);
  }
}

// What every row needs, computed once per frame from the params.
struct RowFrame {
  // Scene height, left and width in lower case; the whole painted area in W and H.
  double a, b, c, W, H;
  // Tufts with a number below this are shown.
  int U;
  // Fresh grass, dry grass, the blade tone between them by dryness, and the paler clump tone.
  QColor X, Z, B, D;
  // Fill levels on the scale of the tuft ranks: a tuft's growth is the fill minus its rank,
  // clamped to 0..1. At 12.4, rank 11 is full grown, rank 12 stands at 0.4 and rank 13 is absent.
  double grassFill, flowerFill;
};

namespace {

// Returns a y, so higher ground is a smaller number. The 1.9 * r phase keeps the ridges from
// running parallel. Hills, clumps and blades must all take their ground from here, or grass would
// float or sink.
double ridgeOf(const RowFrame& f, int r, double x) {
  return f.H - (kBase[r] * f.a + 0.02 * f.a * std::sin(x / f.W * kPi * 1.6 + 1.9 * r));
}

// The tufts of one row that this width shows, by place; the same for every
// width that shows as many, so they are sorted once per count.
const std::vector<const Tuft*>& rowTufts(int r, int U) {
  // One list per row, -1 meaning not built yet. The returned reference is refilled when the same
  // row is asked for another count, and its pointers lead into the shared field, whose tufts must
  // stay where they are.
  thread_local std::array<std::pair<int, std::vector<const Tuft*>>, 3> sorted{
      {{-1, {}}, {-1, {}}, {-1, {}}}};
  auto& [count, tufts] = sorted[r];
  if (count != U) {
    tufts.clear();
    for (const Tuft& tuft : Field::shared().tufts) {
      if (tuft.row == r && tuft.i < U) tufts.push_back(&tuft);
    }
    // Sorted from left to right, which fixes how neighbouring tufts overlap; stable, so tufts at
    // the same place keep the field's order.
    std::stable_sort(tufts.begin(), tufts.end(), [](const Tuft* p, const Tuft* q) { return p->at < q->at; });
    count = U;
  }
  return tufts;
}

}  // namespace


// --- Layers that stand still ----------------------------------------------
//
// Hills, their clumps and the ground fade do not move with the clock: they
// are painted once per size, device pixel ratio, palette and meadow into
// images kept here, and each frame composes them between the moving blades.
// The key holds every input these layers read; nothing else survives a frame.

struct LandLayer {
  QImage image;
  QPointF at;  // top left in the painter's coordinates

  void drawOn(QPainter& canvas) const {
    if (!image.isNull()) canvas.drawImage(at, image);
  }
};

struct LandPainter::StaticLayers {
  // Compared exactly. Whatever paintHill or paintFade comes to read must be added here, or an old
  // image is shown after that input changes. A step in grass or dryness therefore builds new
  // images.
  struct Key {
    double W = 0, H = 0, dpr = 0, left = 0, width = 0, height = 0;
    bool dark = false;
    QRgba64 background, surface, green, ochre;
    double grass = 0, dry = 0;
    bool operator==(const Key&) const = default;
  };
  Key key;
  std::array<LandLayer, 3> rows;
  LandLayer fade;
};

namespace {

// A layer covering `area` (painter coordinates), aligned to device pixels.
template <typename Paint>
LandLayer layerOf(const QRectF& area, double dpr, Paint&& paint) {
  // Rounds outwards to whole device pixels, so nothing of the area is cut: a left edge of 10.3 at
  // ratio 2 becomes device pixel 20, which is 10.0.
  const double x0 = std::floor(area.left() * dpr);
  const double y0 = std::floor(area.top() * dpr);
  const double x1 = std::ceil(area.right() * dpr);
  const double y1 = std::ceil(area.bottom() * dpr);
  LandLayer layer;
  // An empty area gives a null image, which drawOn skips.
  if (x1 <= x0 || y1 <= y0) return layer;
  layer.at = QPointF(x0 / dpr, y0 / dpr);
  layer.image = QImage(static_cast<int>(x1 - x0), static_cast<int>(y1 - y0), QImage::Format_ARGB32_Premultiplied);
  layer.image.setDevicePixelRatio(dpr);
  layer.image.fill(Qt::transparent);
  QPainter canvas(&layer.image);
  canvas.setRenderHint(QPainter::Antialiasing, true);
  // Lets the callback draw in the painter's coordinates, the same as when it paints directly.
  canvas.translate(-layer.at);
  paint(canvas);
  return layer;
}

// Tolerates the rounding noise of a computed translation.
bool integral(double x) { return std::abs(x - std::round(x)) < 1e-6; }

}  // namespace

const LandPainter::StaticLayers* LandPainter::staticLayers(QPainter& canvas, double W, double H,
                                                           const RowFrame& f) const {
  // Only a raster device gains from the images, and only where they land on
  // whole device pixels unscaled; anywhere else the layers are drawn as
  // they are.
  if (!canvas.paintEngine() || canvas.paintEngine()->type() != QPaintEngine::Raster) return nullptr;
  const QTransform device = canvas.deviceTransform();
  if (device.type() > QTransform::TxScale || device.m11() != device.m22() || device.m11() <= 0) return nullptr;
  // Taken from the transform, so a scale set on the painter counts as well as the screen's ratio.
  const double dpr = device.m11();
  if (!integral(device.dx()) || !integral(device.dy())) return nullptr;

  StaticLayers::Key key;
  key.W = W;
  key.H = H;
  key.dpr = dpr;
  key.left = p_.left;
  key.width = p_.width;
  key.height = p_.height;
  key.dark = p_.dark;
  key.background = p_.background.rgba64();
  key.surface = p_.surface.rgba64();
  key.green = p_.green.rgba64();
  key.ochre = p_.ochre.rgba64();
  key.grass = p_.meadow.grass;
  key.dry = p_.meadow.dry;

  // A few sizes and palettes at once (a light and a dark forest, a resize).
  thread_local std::vector<std::unique_ptr<StaticLayers>> cache;
  for (std::size_t k = 0; k < cache.size(); ++k) {
    if (cache[k]->key == key) {
      // Moves the hit to the front without disturbing the rest: a hit on C in A B C D leaves C A B
      // D. The back is thus the least recently used.
      std::rotate(cache.begin(), cache.begin() + static_cast<std::ptrdiff_t>(k),
                  cache.begin() + static_cast<std::ptrdiff_t>(k) + 1);
      return cache.front().get();
    }
  }
  auto layers = std::make_unique<StaticLayers>();
  layers->key = key;
  const double a = p_.height;
  const double b = p_.left;
  const double c = p_.width;
  for (int r = 0; r < 3; ++r) {
    // The ridge swings 0.02 a about its base and clumps rise less than 6 px
    // above it; the hill spans its inset row.
    const double v = std::min(kInset[r], 0.0);
    // Rows with a positive inset take the full column; only the front row needs the extra 2 % at
    // each side.
    const QRectF area(QPointF(b + v * c - 2, H - (kBase[r] + 0.02) * a - 10), QPointF(b + c - v * c + 2, H + 1));
    layers->rows[r] = layerOf(area, dpr, [&](QPainter& layer) { paintHill(layer, r, f); });
  }
  // Must match the rectangle paintFade fills, or the fade would be cut off.
  const QRectF fadeArea(p_.left - 40, H - 0.1 * a, p_.width + 80, 0.1 * a);
  layers->fade = layerOf(fadeArea, dpr, [&](QPainter& layer) { paintFade(layer, H); });
  cache.insert(cache.begin(), std::move(layers));
  // The cache owns the layers. The returned pointer holds only until a later call drops its entry,
  // so use it within the frame.
  if (cache.size() > 4) cache.pop_back();
  return cache.front().get();
}

void LandPainter::paintRows(QPainter& canvas, double W, double H) const {
  const Meadow& meadow = p_.meadow;
  const Field& field = Field::shared();
  RowFrame f;
  f.a = p_.height;
  f.b = p_.left;
  f.c = p_.width;
  f.W = W;
  f.H = H;
  f.X = mix(p_.surface, p_.green, p_.dark ? 0.55 : 0.6);
  f.Z = mix(p_.surface, p_.ochre, p_.dark ? 0.6 : 0.45);
  f.B = mix(f.X, f.Z, meadow.dry);
  f.D = mix(mix(p_.surface, p_.green, p_.dark ? 0.3 : 0.34), mix(p_.surface, p_.ochre, p_.dark ? 0.32 : 0.26),
            meadow.dry);
  f.U = Field::shownOn(f.c);
  f.grassFill = meadow.grass * field.grass;
  f.flowerFill = meadow.flowers * field.flowers;
  const StaticLayers* layers = staticLayers(canvas, W, H, f);
  // Each hill must follow the blades of the row behind it to cover their feet, which is why the
  // hills are three images and not one.
  for (int r = 0; r < 3; ++r) {
    if (layers) {
      layers->rows[r].drawOn(canvas);
    } else {
      paintHill(canvas, r, f);
    }
    paintBlades(canvas, r, f);
  }
  if (layers) {
    layers->fade.drawOn(canvas);
  } else {
    paintFade(canvas, H);
  }
}

void LandPainter::paintFade(QPainter& canvas, double h) const {
  // The meadow's foot sinks into the page.
  const double a = p_.height;
  QLinearGradient fade(0, h - 0.1 * a, 0, h);
  fade.setColorAt(0, withAlpha(p_.background, 0));
  fade.setColorAt(1, p_.background);
  // The 40 px at each side cover the front hill's 2 % overhang on scenes up to 2000 px wide.
  canvas.fillRect(QRectF(p_.left - 40, h - 0.1 * a, p_.width + 80, 0.1 * a), fade);
}

void LandPainter::paintHill(QPainter& canvas, int r, const RowFrame& f) const {
  const double b = f.b, c = f.c, H = f.H;
  const int U = f.U;
  const double v = kInset[r];
  const double x0 = b + v * c;
  const double x1 = b + c - v * c;
  const auto ridge = [&](double x) { return ridgeOf(f, r, x); };
  QPainterPath hill;
  hill.moveTo(x0, H);
  for (double x = x0; x <= x1; x += 6) hill.lineTo(x, ridge(x));
  // Steps of 6 px rarely end exactly on x1, so the last ridge point is set by hand.
  hill.lineTo(x1, ridge(x1));
  hill.lineTo(x1, H);
  hill.closeSubpath();
  const QColor g = mix(p_.background, p_.surface, kHill[r]);
  // Fades the hill out over 14 % of its width at both sides, so the inset rows show no upright
  // edge.
  QLinearGradient across(x0, 0, x1, 0);
  across.setColorAt(0, withAlpha(g, 0));
  across.setColorAt(0.14, g);
  across.setColorAt(0.86, g);
  across.setColorAt(1, withAlpha(g, 0));
  canvas.setPen(Qt::NoPen);
  canvas.setBrush(across);
  canvas.drawPath(hill);

  // Clumps below the blades.
  const double S = kScale[r];
  const double T = kBlend[r];
  const QColor clump = mix(g, f.D, T);
  for (const Tuft* tuft : rowTufts(r, U)) {
    // A negative rank marks grass that is always there; it gets blades but no clump.
    if (tuft->grassRank < 0) continue;
    const double hgt = clamp01(f.grassFill - tuft->grassRank);
    if (hgt <= 0) continue;
    // Must stay the same as placeOf in paintBlades, so that clumps lie under their tufts.
    const double u0 = 0.06 + 0.88 * tuft->at;
    const double x = x0 + (x1 - x0) * u0;
    const double E = clamp01(std::min(u0, 1 - u0) / 0.16);
    // Eases out: quick growth first, slow at the end. A growth of 0.4 gives 0.64.
    const double J = hgt * (2 - hgt);
    const double hw = (x1 - x0) * 0.88 / U * (0.55 * J + 0.6);
    QPainterPath outline;
    outline.moveTo(x - hw, ridge(x - hw));
    // The upper edge runs left to right as a parabola, the lower one returns beneath it; both meet
    // the ridge at the ends. The highest rise is 5.6 px, in the front row, which the layer's
    // margin relies on.
    for (int k = -7; k <= 7; ++k) {
      const double u = k / 7.0;
      const double px = x + u * hw;
      outline.lineTo(px, ridge(px) - (1 - u * u) * (1.6 * r + 2.4) * S * J);
    }
    for (int k = 7; k >= -7; --k) {
      const double u = k / 7.0;
      const double px = x + u * hw;
      const double dip = (1 - u * u) * (1 - u * u);
      outline.lineTo(px, ridge(px) + dip * (2 * r + 3) * S * J);
    }
    outline.closeSubpath();
    canvas.setBrush(faded(clump, E * std::min(2 * hgt, 1.0)));
    canvas.drawPath(outline);
  }
}

void LandPainter::paintBlades(QPainter& canvas, int r, const RowFrame& f) const {
  const Field& field = Field::shared();
  const Meadow& meadow = p_.meadow;
  const double b = f.b, c = f.c;
  const int U = f.U;
  const double n = 2.0 / 3.0 * p_.clock;
  const double v = kInset[r];
  const double x0 = b + v * c;
  const double x1 = b + c - v * c;
  const double S = kScale[r];
  const double T = kBlend[r];
  const QColor g = mix(p_.background, p_.surface, kHill[r]);
  const QColor& X = f.X;
  const QColor& Z = f.Z;
  const double grassFill = f.grassFill;
  const double flowerFill = f.flowerFill;
  const auto ridge = [&](double x) { return ridgeOf(f, r, x); };
  const auto placeOf = [&](const Tuft& tuft, double& x, double& E) {
    // Keeps tufts off the outer 6 % of the row; within 16 % of an end they also fade, down to
    // 0.375 at the outermost place.
    const double u = 0.06 + 0.88 * tuft.at;
    x = x0 + (x1 - x0) * u;
    E = clamp01(std::min(u, 1 - u) / 0.16);
  };
  // Blades and flowers: round-capped strokes and small discs, filled as
  // polygons (see SmallShapes).
  const double bladeWidth = 1.3 * S;
  canvas.setPen(Qt::NoPen);
  canvas.setBrush(Qt::NoBrush);
  const QColor alwaysGrass = mix(g, X, 0.7);
  const QColor grass = mix(g, f.B, T);
  for (const Tuft* tuft : rowTufts(r, U)) {
    const bool always = tuft->grassRank < 0;
    const double m = always ? 1.0 : clamp01(grassFill - tuft->grassRank);
    const double o = tuft->flowerRank < 0 ? 0.0 : clamp01(flowerFill - tuft->flowerRank);
    if (m <= 0 && o <= 0) continue;
    double x, E;
    placeOf(*tuft, x, E);
    // One pixel below the ridge, so the foot shows no gap to the hill.
    const QPointF P(x, ridge(x) + 1);
    // A wave that travels along x plus a small beat of each tuft's own. The lean stays under 0.1
    // radians.
    const double sway = 0.55 * (0.12 * std::sin(0.05 * x + 1.1 * n) + 0.05 * std::sin(tuft->i + 2.3 * n));
    const double L = tuft->tall * S;
    if (m > 0) {
      const QColor blade = faded(always ? alwaysGrass : grass, E * std::min(2.5 * m, 1.0));
      // An opaque tuft is one shape; translucent blades darken where they
      // cross, so those are laid one by one.
      const bool asOne = blade.alpha() == 255;
      std::array<QLineF, 5> lines;
      int drawn = 0;
      for (int j = 0; j < 5; ++j) {
        double G;
        if (j == 2) {
          G = m * (2 - m);
        } else {
          // The middle blade grows first, the outermost pair from m = 0.25 and the pair between
          // from 0.35. At m = 0.5 their lengths stand at 0.75, 0.62 and 0.41 of full.
          const double g1 = clamp01((m - 0.25 - 0.1 * (j % 2 == 1 ? 1 : 0)) / 0.65);
          G = g1 * (2 - g1);
        }
        if (G <= 0) continue;
        const double angle = kBladeOffset[j] + sway;
        const double len = G * L * (always ? 0.7 : 1.0) * kBladeLength[j];
        const QPointF end = P + QPointF(std::sin(angle), -std::cos(angle)) * len;
        if (asOne) {
          lines[drawn++] = QLineF(P, end);
        } else {
          fillStroke(canvas, P, end, bladeWidth, blade);
        }
      }
      if (drawn > 0) fillStrokes(canvas, lines.data(), drawn, bladeWidth, blade);
    }
    if (o > 0) {
      // Flowers nearest the fill level droop most: 0.5 above its rank gives 0.8, and from 1.125 on
      // it stays at 0.55. A meadow droop of zero cancels it all.
      const double F =
          std::max(clamp01(1 - (flowerFill - tuft->flowerRank) / 2.5), 0.55) * meadow.droop;
      const double a2 = 0.6 * F;
      const double sway2 = 1.3 * sway * (1 - a2);
      const double Q = o * (2 - o) * (1.5 * L + 6 * S);
      const QPointF C = P + QPointF(std::sin(sway2), -std::cos(sway2)) * Q;
      // The head M hangs to the tuft's side and below C, by shares of the stem's length; without
      // droop it sits on C.
      const QPointF M = C + QPointF(tuft->side * 0.45 * Q * F, 0.55 * Q * F);
      fillCurveStroke(canvas, P, C, M, bladeWidth, faded(grass, std::min(2 * o, 1.0) * E));
      // The head opens only once the stem has grown past 0.35.
      const double K1 = clamp01((o - 0.35) / 0.65);
      const double K = K1 * (2 - K1);
      if (K > 0) {
        const int slot = flowerShare(p_.weights, tuft->hueRank, field.flowers);
        std::optional<QColor> course;
        // A slot outside the list, or one without a colour, leaves a white flower.
        if (slot >= 0 && static_cast<std::size_t>(slot) < p_.colours.size()) course = p_.colours[slot];
        QColor petal = course ? (p_.dark ? *course : mix(*course, p_.surface, 0.12))
                              : (p_.dark ? QColor::fromRgba(0xFFF2EFE8) : QColor(Qt::white));
        petal = mix(petal, Z, a2);
        const double petalAlpha = E * kPetalAlpha[r] * (1 - 0.3 * F);
        petal = faded(petal, petalAlpha);
        const double reach = 2.5 * S * K * (1 - 0.25 * F);
        const double radius = 2.3 * S * K * (1 - 0.25 * F);
        std::array<QPointF, 5> centres;
        for (int l = 0; l < 5; ++l) {
          const double angle = 2 * kPi * l / 5 + tuft->turn;
          // Petal centres lie 72 degrees apart, about 2.9 units from each other at a radius of
          // 2.3, so neighbours overlap into one bloom.
          centres[l] = M + QPointF(std::cos(angle), std::sin(angle)) * reach;
        }
        // White petals would be lost against a light surface. The rims come before the petals,
        // which then cover the arcs inside the bloom.
        if (!course && !p_.dark) {
          const QColor rim = faded(mix(p_.line, p_.soft, 0.35), petalAlpha);
          for (const QPointF& centre : centres) fillRing(canvas, centre, radius, 0.8, rim);
        }
        canvas.setBrush(petal);
        for (const QPointF& centre : centres) fillDisc(canvas, centre, radius);
        QColor heart = course ? mix(*course, p_.surface, 0.75) : mix(p_.accent, p_.ochre, 0.3);
        heart = faded(mix(heart, Z, 0.5 * F), petalAlpha);
        canvas.setBrush(heart);
        fillDisc(canvas, M, 1.5 * S * K);
        canvas.setBrush(Qt::NoBrush);
      }
    }
  }
}

}  // namespace vamsu::app::tree
