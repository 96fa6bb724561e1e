// The foot of an old tree, the animals and lights that live in it, and the
// seed of the growth film.
#include <QImage>
#include <QLineF>
#include <QPaintEngine>
#include <QPainter>
#include <QPolygonF>
#include <QRadialGradient>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "app/data/tree/scene/Curves.h"
#include "app/data/tree/scene/Tones.h"
#include "app/ui/paint/DirectFill.h"
#include "app/ui/paint/SmallShapes.h"
#include "app/ui/tree/TreeColors.h"
#include "app/ui/tree/TreeFrame.h"

namespace vamsu::app::tree {

namespace {

double luminanceOf(const QColor& c) { return rgbaOf(c).luminance(); }

double lengthOf(QPointF d) { return std::sqrt(d.x() * d.x() + d.y() * d.y()); }

constexpr double kDegrees = 180 / kPi;

const QColor kMoss = QColor::fromRgba(0xFF86A267);
const QColor kGreyFurLight = QColor::fromRgba(0xFFA8A097);
const QColor kGreyFurDark = QColor::fromRgba(0xFF6E665E);
const QColor kRedFurLight = QColor::fromRgba(0xFFC08A62);
const QColor kRedFurDark = QColor::fromRgba(0xFF9A5E38);
const QColor kBreast = QColor::fromRgba(0xFFFFF6EA);
const QColor kBelly = QColor::fromRgba(0xFFFFF4E6);
const QColor kIris = QColor::fromRgba(0xFFFFE08A);
const QColor kPupil = QColor::fromRgba(0xFF141416);
const QColor kFireflyDark = QColor::fromRgba(0xFFF4EBA0);
const QColor kFireflyLight = QColor::fromRgba(0xFFE8A23A);

// The point on `points` (from the foot up) at height y, between the first
// point at or above it and the one before.
QPointF edgeAt(const std::vector<QPointF>& points, double y) {
  for (std::size_t i = 1; i < points.size(); ++i) {
    if (points[i].y() <= y) {
      const QPointF a = points[i - 1];
      const QPointF b = points[i];
      if (a.y() == b.y()) return a;
      const double t = (y - a.y()) / (b.y() - a.y());
      return a + (b - a) * t;
    }
  }
  return points.back();
}

// Where the ellipse in `box` and the same ellipse moved down by `drop`
// overlap, as one outline of straight pieces within a tenth of a device
// pixel: the lower arc of the upper ellipse, then the upper arc of the
// lower one. Worked out directly, it costs a fraction of intersecting the
// two paths.
QPainterPath lensOf(const QRectF& box, double drop, double scale) {
  const double a = box.width() / 2;
  const double b = box.height() / 2;
  const QPointF c = box.center();
  QPainterPath lens;
  if (!(a > 0) || !(b > 0) || drop >= 2 * b) return lens;
  const double t0 = std::asin(drop / (2 * b));
  const int steps = std::max(
      4, static_cast<int>(std::ceil(cornersFor(std::max(a, b) * scale) * (kPi - 2 * t0) / (2 * kPi))));
  QPolygonF outline;
  outline.reserve(2 * steps + 2);
  for (int k = 0; k <= steps; ++k) {
    const double t = t0 + (kPi - 2 * t0) * k / steps;
    outline << QPointF(c.x() + a * std::cos(t), c.y() + b * std::sin(t));
  }
  for (int k = 0; k <= steps; ++k) {
    const double t = kPi + t0 + (kPi - 2 * t0) * k / steps;
    outline << QPointF(c.x() + a * std::cos(t), c.y() + drop + b * std::sin(t));
  }
  lens.addPolygon(outline);
  lens.closeSubpath();
  return lens;
}

}  // namespace

QColor TreeFrame::furOf() const {
  const Hsl leaf = Hsl::of(rgbaOf(p.tones[0]));
  const Hsl accent = Hsl::of(rgbaOf(p.accent));
  double d = std::abs(leaf.hue - accent.hue);
  if (d > 180) d = 360 - d;
  if (leaf.saturation < 0.15) d = 180;
  const bool lightWood = luminanceOf(p.wood) > 0.5;
  const QColor grey = lightWood ? kGreyFurLight : kGreyFurDark;
  const QColor red = lightWood ? kRedFurLight : kRedFurDark;
  return mix(grey, red, smooth((d - 30) / 30));
}

std::optional<HoleOf> TreeFrame::foot(const std::vector<QPointF>& right, const std::vector<QPointF>& left) {
  const double wTrunk = lengthOf(right[0] - left[0]);
  const double y0 = origin.y() + 0.5;
  const QColor woodColour = p.wood;
  canvas.setPen(Qt::NoPen);
  canvas.setBrush(woodColour);
  for (const GroundLine& root : shape.roots) {
    const double l = smooth((A - root.showAge) / 0.4);
    if (l <= 0) continue;
    const double spread = root.side;
    const std::vector<QPointF>& sideOf = spread > 0 ? right : left;
    const double h = wTrunk * root.b;
    const QPointF E = edgeAt(sideOf, origin.y() - h * l);
    QPainterPath flare;
    flare.moveTo(origin.x(), E.y());
    flare.lineTo(E);
    flare.quadTo(QPointF(E.x() + spread * (root.a * s * l * 0.12 + 0.4 * std::abs(sideOf[0].x() - E.x())),
                         origin.y() - 0.08 * h * l),
                 QPointF(sideOf[0].x() + spread * root.a * s * l, y0));
    flare.lineTo(origin.x(), y0);
    flare.closeSubpath();
    canvas.drawPath(flare);
  }
  for (const GroundLine& crawl : shape.crawl) {
    const double mm = smooth((A - crawl.showAge) / 0.35);
    if (mm <= 0) continue;
    const double spread = crawl.side;
    const std::vector<QPointF>& sideOf = spread > 0 ? right : left;
    const double x0 = sideOf[0].x() - spread * wTrunk * 0.1;
    QPainterPath line;
    line.moveTo(x0, y0);
    for (int kk = 0; kk <= 24; ++kk) {
      const double F = kk / 24.0;
      const double x = x0 + F * spread * crawl.a * s * mm;
      const double y = origin.y() - (wTrunk * crawl.b) * mm * std::pow(1 - F, 0.35) *
                                        (0.5 * std::cos(2 * kPi * F) + 0.5) * (0.12 * std::sin(9 * F + spread) + 1);
      line.lineTo(x, y);
    }
    line.lineTo(x0 + spread * crawl.a * s * mm, y0);
    line.closeSubpath();
    canvas.drawPath(line);
  }
  const bool lightWood = luminanceOf(woodColour) > 0.5;
  const double mossShare = smooth((A - 0.55) / 0.35);
  const bool moss = mossShare > 0 && wTrunk >= 8;
  if (moss) {
    canvas.save();
    canvas.setClipRect(QRectF(QPointF(origin.x() - 3 * wTrunk, origin.y() - 2 * wTrunk),
                              QPointF(origin.x() + 3 * wTrunk, origin.y())),
                       Qt::IntersectClip);
    canvas.setBrush(withAlpha(mix(woodColour, kMoss, lightWood ? 0.55 : 0.45), 0.9 * mossShare));
    static constexpr std::array<std::array<double, 3>, 4> kTufts = {
        {{-0.46, 0.22, 0.13}, {-0.2, 0.14, 0.07}, {0.3, 0.18, 0.1}, {0.56, 0.13, 0.06}}};
    for (const auto& t : kTufts) {
      canvas.drawEllipse(QPointF(origin.x() + t[0] * wTrunk, origin.y()), t[1] * wTrunk, t[2] * wTrunk);
    }
    canvas.restore();
  }
  std::optional<HoleOf> hollow;
  const double kHole = smooth((A - 0.45) / 0.2722);
  if (kHole > 0) {
    const int j = std::clamp(static_cast<int>(std::lround(shape.hollow.height * 16)), 0, 16);
    const QPointF c = (right[j] + left[j]) / 2;
    const double d = lengthOf(right[j] - left[j]);
    if (d >= 9) {
      const QPointF centre = c + (right[j] - c) * shape.hollow.offset;
      const double width = 0.54 * d * std::pow(kHole, 0.6);
      const double height = 0.4 * d * kHole * std::pow(kHole, 0.8);
      hollow = HoleOf{QRectF(centre.x() - width / 2, centre.y() - height / 2, width, height), 0.045 * d * kHole};
    }
  }
  const double bark = smooth((A - 0.2) / 0.5);
  if (bark > 0 && wTrunk >= 14) {
    QPen pen(bg(std::min(1.5 * p.shade.alphaF(), 1.0) * bark), std::max(0.026 * wTrunk, 0.9));
    pen.setCapStyle(Qt::RoundCap);
    canvas.setPen(pen);
    canvas.setBrush(Qt::NoBrush);
    struct Line {
      double across;
      int first, last;
    };
    static constexpr std::array<Line, 5> kLines = {
        {{-0.6, 0, 13}, {-0.22, 1, 15}, {0.14, 0, 11}, {0.5, 2, 14}, {0.78, 0, 7}}};
    const double grow = hollow ? 0.06 * wTrunk + hollow->rim : 0.0;
    const QRectF avoid = hollow ? hollow->rect.adjusted(-grow, -grow, grow, grow) : QRectF();
    // Where the painter allows direct fills, a line is the union of its
    // round-capped pieces, filled at once (QPainter's stroke of these long
    // paths hands its spans to other threads, which costs more than them).
    const bool direct = DirectScope::of(canvas) != nullptr;
    std::vector<QLineF> pieces;
    for (const Line& line : kLines) {
      const int first = moss ? std::max(line.first, 2) : line.first;
      const int last = std::min(line.last, 16);
      QPainterPath path;
      pieces.clear();
      std::optional<QPointF> down;
      for (int i = first; i <= last; ++i) {
        const double F = line.across - 0.5 * i / 16;
        const QPointF centre = (right[i] + left[i]) / 2;
        const QPointF point = centre + (right[i] - centre) * F;
        if (std::abs(F) > 0.82 || (hollow && avoid.contains(point))) {
          down.reset();
          continue;
        }
        if (down) {
          path.lineTo(point);
          pieces.emplace_back(*down, point);
        } else {
          path.moveTo(point);
        }
        down = point;
      }
      if (direct) {
        fillStrokes(canvas, pieces.data(), static_cast<int>(pieces.size()), pen.widthF(), pen.color());
      } else {
        canvas.drawPath(path);
      }
    }
    canvas.setPen(Qt::NoPen);
  }
  return hollow;
}

void TreeFrame::hole(const HoleOf& h) {
  const bool darkWood = luminanceOf(p.wood) < 0.3;
  const double grow = 0.6 * h.rim;
  const QRectF rim = h.rect.adjusted(-grow, -grow, grow, grow).translated(0, 0.5 * h.rim);
  canvas.setPen(Qt::NoPen);
  canvas.setBrush(mix(p.wood, opaqueBg(), darkWood ? 0.42 : 0.25));
  fillEllipse(canvas, rim.center(), rim.width() / 2, rim.height() / 2);
  canvas.setBrush(darkWood ? mix(p.wood, QColor(Qt::black), 0.6) : mix(opaqueBg(), QColor(Qt::black), 0.35));
  fillEllipse(canvas, h.rect.center(), h.rect.width() / 2, h.rect.height() / 2);
}

void TreeFrame::owl(const QRectF& R, double amount, double clockValue) {
  const double H = R.height();
  const double W = R.width();
  canvas.save();
  canvas.setClipPath(lensOf(R, 0.16 * H, deviceScale(canvas)), Qt::IntersectClip);
  const QColor body = withAlpha(mix(p.ink, p.accent, 0.35), amount);
  const QPointF c = R.center() + QPointF(0, 0.2 * H);
  canvas.setPen(Qt::NoPen);
  canvas.setBrush(body);
  canvas.drawEllipse(c + QPointF(0, 0.18 * H), 0.45 * H, 0.46 * W);
  for (double side : {1.0, -1.0}) {
    const QPointF tuft[3] = {QPointF(c.x() + 0.12 * W * side, c.y() - 0.18 * H),
                             QPointF(c.x() + 0.36 * W * side, c.y() - 0.42 * H),
                             QPointF(c.x() + 0.4 * W * side, c.y() - 0.1 * H)};
    canvas.drawPolygon(tuft, 3);
  }
  const double wink =
      clockValue > 0 ? std::sin(kPi * clamp01((std::fmod(clockValue, 9.1) - 8.5) / 0.35)) : 0.0;
  const QColor eye = withAlpha(mix(body, QColor(Qt::white), 0.35), amount);
  for (double side : {-1.0, 1.0}) {
    const QPointF centre(c.x() + side * 0.19 * W, c.y() - 0.04 * H);
    const double k = side > 0 ? wink : 0.0;
    canvas.setBrush(eye);
    canvas.drawEllipse(centre, 0.2 * W, 0.2 * W);
    canvas.setBrush(withAlpha(kIris, amount));
    canvas.drawEllipse(centre, 0.14 * W, (1 - 0.9 * k) * 0.14 * W);
    if (k < 0.6) {
      canvas.setBrush(withAlpha(kPupil, amount));
      canvas.drawEllipse(centre, (1 - k) * 0.08 * W, (1 - k) * 0.08 * W);
    }
  }
  canvas.setBrush(withAlpha(mix(p.accent, p.wood, 0.3), amount));
  const QPointF beak[3] = {QPointF(c.x() - 0.05 * W, c.y() + 0.06 * H), QPointF(c.x() + 0.05 * W, c.y() + 0.06 * H),
                           QPointF(c.x(), c.y() + 0.17 * H)};
  canvas.drawPolygon(beak, 3);
  canvas.restore();
}

void TreeFrame::squirrel(int limb, std::optional<double> clockValue, double amount, const QPainterPath& trunk) {
  if (limb <= 0 || static_cast<std::size_t>(limb) >= r.size()) return;
  if (r[limb] < 0.8 || r[0] < 0.8) return;
  const double F = 1.1 * L;
  const Bone& limbBone = (*bones)[limb];
  const double B = std::cos(limbBone.dir() + sway[limb]) >= 0 ? 1.0 : -1.0;
  double run = 0.8, face = 1, gait = 0, wag = 0, emerge = 1, fade = 1;
  if (clockValue) {
    const double c = *clockValue;
    const double cycle = std::floor(c / 45);
    double rr = std::fmod(std::sin(12.9898 * cycle + 1000 * shape.leafLen) * 43758.5453, 1.0);
    if (rr < 0) rr += 1;
    const double t = c - (45 * cycle + 15 * rr);
    if (t < 0 || t >= 9.8) return;
    if (t < 0.5) {
      run = 0, face = 0, gait = 3 * t, emerge = smooth(t / 0.5);
    } else if (t < 3) {
      run = 0.8 * smooth((t - 0.5) / 2.5), face = smooth((t - 2.7) / 0.3), gait = 3 * t;
    } else if (t < 8.4) {
      run = 0.8, face = 1, gait = 0;
      wag = std::sin(2.4 * (t - 3)) * smooth((t - 3) / 0.5) * (1 - smooth((t - 7.6) / 0.8));
    } else {
      run = 0.8 + 0.2 * smooth((t - 8.4) / 1.4), face = 1 - smooth((t - 8.4) / 0.3), gait = 3 * t;
      fade = 1 - smooth((t - 9.2) / 0.6);
    }
  }
  const double opacity = fade * amount;
  if (opacity <= 0) return;
  const Branch& limbBranch = shape.branches[limb];
  const double limbAt = shape.attach(limb, g);
  const auto onWood = [&](int branch, double t, double sideOf) {
    const QPointF point = px(branch, t);
    const QPointF d = px(branch, std::min(t + 0.02, 1.0)) - px(branch, std::max(t - 0.02, 0.0));
    const double len = lengthOf(d);
    if (len <= 0) return point;
    QPointF n(-d.y() / len, d.x() / len);
    if (sideOf == 0) {
      if (n.y() > 0) n = -n;
    } else if (n.x() * sideOf < 0) {
      n = -n;
    }
    const Branch& b = shape.branches[branch];
    const double width = (b.width + (b.tipWidth - b.width) * t) * std::pow(r[branch], 1.3) * s * stout(b.depth, t, A);
    return point + n * (width / 2 - 0.12 * L);
  };
  (void)limbBranch;
  const auto way = [&](double x) {
    const double runAt = clamp01(x);
    if (runAt < 0.55) return onWood(0, (limbAt - 0.22) * runAt / 0.55 + 0.16, B);
    const double t = runAt < 0.8 ? 0.1 + 0.4 * (runAt - 0.55) / 0.25 : 0.5 + 0.5 * (runAt - 0.8) / 0.2;
    return onWood(limb, t, 0);
  };
  QPointF P = way(run);
  QPointF u = way(run + 0.01) - way(run - 0.01);
  double len = lengthOf(u);
  if (len <= 0) return;
  u /= len;
  u = u + (QPointF(B, 0) - u) * face;
  len = lengthOf(u);
  if (len <= 0) return;
  u /= len;
  QPointF n(-u.y(), u.x());
  if (run < 0.55 && face < 0.5) {
    if (n.x() * B < 0) n = -n;
  } else if (n.y() > 0) {
    n = -n;
  }
  if (emerge < 1) P -= n * (0.9 * F * (1 - emerge));
  const auto local = [&](double x, double y) { return P + u * (x * F) + n * (y * F); };
  const auto oval = [&](double cx, double cy, double rx, double ry, double rot = 0) {
    QPolygonF poly;
    for (int i = 0; i <= 18; ++i) {
      const double th = 2 * kPi * i / 18;
      poly << local(cx + rx * std::cos(th) * std::cos(rot) - ry * std::sin(th) * std::sin(rot),
                    cy + rx * std::cos(th) * std::sin(rot) + ry * std::sin(th) * std::cos(rot));
    }
    return poly;
  };
  const auto blend = [face](double a, double b) { return a + (b - a) * face; };

  canvas.save();
  canvas.setClipRect(QRectF(QPointF(P.x() - 6 * F, P.y() - 6 * F), QPointF(P.x() + 6 * F, origin.y())),
                     Qt::IntersectClip);
  if (emerge < 1) {
    QPainterPath around;
    const double grow = 4 * F;
    around.addRect(trunk.boundingRect().adjusted(-grow, -grow, grow, grow));
    canvas.setClipPath(around.subtracted(trunk), Qt::IntersectClip);
  }
  const QColor fur = furOf();
  const QColor furDrawn = faded(fur, opacity);
  canvas.setPen(Qt::NoPen);

  // Tail.
  static constexpr std::array<std::array<double, 4>, 6> kTail = {{{-0.34, 0.28, -0.16, 0.16},
                                                                  {-0.62, 0.40, -0.42, 0.24},
                                                                  {-0.90, 0.50, -0.56, 0.52},
                                                                  {-1.16, 0.56, -0.50, 0.86},
                                                                  {-1.38, 0.68, -0.30, 1.06},
                                                                  {-1.50, 0.86, -0.10, 1.02}}};
  static constexpr std::array<double, 6> kTailWidth = {0.05, 0.13, 0.2, 0.23 * 1.06, 0.2, 0.1};
  std::array<Point, 6> knots;
  for (std::size_t i = 0; i < 6; ++i) knots[i] = {blend(kTail[i][0], kTail[i][2]), blend(kTail[i][1], kTail[i][3])};
  const double wagTurn = 0.12 * wag;
  for (std::size_t i = 1; i < 6; ++i) {
    const Point d = knots[i] - knots[0];
    knots[i] = knots[0] + Point{d.x * std::cos(wagTurn) - d.y * std::sin(wagTurn),
                                d.x * std::sin(wagTurn) + d.y * std::cos(wagTurn)};
  }
  std::array<Point, 6> sideA, sideB;
  for (std::size_t i = 0; i < 6; ++i) {
    const Point prev = knots[i == 0 ? 0 : i - 1];
    const Point next = knots[i == 5 ? 5 : i + 1];
    Point t = next - prev;
    const double tl = std::sqrt(t.x * t.x + t.y * t.y);
    if (tl > 0) t = t * (1 / tl);
    const Point normal{-t.y, t.x};
    sideA[i] = knots[i] - normal * kTailWidth[i];
    sideB[i] = knots[i] + normal * (0.8 * kTailWidth[i]);
  }
  QPainterPath tail;
  const auto toLocal = [&](Point q) { return local(q.x, q.y); };
  tail.moveTo(toLocal(sideB[0]));
  for (std::size_t i = 1; i + 1 < 6; ++i) {
    const Point mid = (sideB[i] + sideB[i + 1]) * 0.5;
    tail.quadTo(toLocal(sideB[i]), toLocal(mid));
  }
  tail.lineTo(toLocal(sideB[5]));
  const Point tipControl = (sideA[5] + sideB[5]) * 0.5 + (knots[5] - knots[4]) * 0.6;
  tail.quadTo(toLocal(tipControl), toLocal(sideA[5]));
  for (std::size_t i = 4; i >= 1; --i) {
    const Point mid = (sideA[i] + sideA[i - 1]) * 0.5;
    tail.quadTo(toLocal(sideA[i]), toLocal(mid));
  }
  tail.lineTo(toLocal(sideA[0]));
  tail.closeSubpath();
  canvas.setBrush(faded(mix(fur, p.wood, 0.12), opacity));
  canvas.drawPath(tail);

  canvas.setBrush(furDrawn);
  canvas.drawPolygon(oval(blend(0, 0.02), blend(0.26, 0.40), blend(0.36, 0.30), blend(0.17, 0.19), blend(0.06, 1.35)));
  canvas.drawPolygon(oval(blend(-0.20, -0.08), blend(0.24, 0.20), 0.19, blend(0.17, 0.18)));
  const double hx = blend(0.42, 0.16);
  const double hy = blend(0.36, 0.76);
  canvas.drawPolygon(oval(hx, hy, 0.16, 0.135, blend(0.15, -0.10)));
  canvas.drawPolygon(oval(hx + 0.13, hy - 0.035, 0.08, 0.065));
  const QPointF ear[3] = {local(hx - 0.09, hy + 0.08), local(hx - 0.1, hy + 0.27), local(hx, hy + 0.11)};
  canvas.drawPolygon(ear, 3);
  if (face > 0) {
    canvas.setBrush(faded(mix(fur, kBelly, 0.4), opacity * face));
    canvas.drawPolygon(oval(0.13, 0.42, 0.08, 0.17, 0.25));
  }
  QPen leg(furDrawn, std::max(0.085 * F, 0.8));
  leg.setCapStyle(Qt::RoundCap);
  canvas.setPen(leg);
  const double qg = std::sin(2 * kPi * gait);
  canvas.drawLine(local(blend(0.26, 0.16), blend(0.16, 0.50)), local(blend(0.32 + 0.12 * qg, 0.26), blend(0, 0.48)));
  canvas.drawLine(local(blend(-0.24, -0.02), blend(0.14, 0.08)), local(blend(-0.12 - 0.14 * qg, 0.14), 0));
  canvas.setPen(Qt::NoPen);
  canvas.setBrush(bg(opacity));
  const double eye = std::max(0.035 * F, 0.5);
  fillEllipse(canvas, local(hx + 0.07, hy + 0.03), eye, eye);
  canvas.restore();
}

void TreeFrame::nest(QPointF tipPoint, double amount, double fly, double clockValue, double facing) {
  const double a = 0.6 * L * (0.6 + 0.4 * amount);
  const double mm = facing * a;
  const QColor nestColour = mix(mix(p.soft, p.accent, 0.22), p.wood, 0.12);
  const QColor twig = mix(nestColour, opaqueBg(), 0.35);
  const QColor bird = mix(furOf(), p.ink, 0.35);
  const QColor breast = mix(bird, kBreast, 0.45);
  const QColor tailColour = mix(bird, p.wood, 0.12);
  const QColor wing = mix(bird, opaqueBg(), 0.25);
  const QColor beak = mix(p.accent, p.wood, 0.35);
  const auto at = [amount](const QColor& c) { return faded(c, amount); };
  const QPointF P = tipPoint + QPointF(0.9 * mm * std::sin(2 * kPi * fly) * std::sin(kPi * fly),
                                       -0.36 * a - 3.2 * a * std::sin(kPi * fly));
  const double turnHead =
      clockValue > 0 ? std::sin(kPi * clamp01((std::fmod(clockValue, 7.3) - 6.5) / 0.6)) : 0.0;
  canvas.setPen(Qt::NoPen);
  canvas.setBrush(at(tailColour));
  const QPointF tail[4] = {P + QPointF(-0.35 * mm, -0.12 * a), P + QPointF(-1.2 * mm, -0.62 * a),
                           P + QPointF(-1.08 * mm, -0.38 * a), P + QPointF(-0.3 * mm, 0.12 * a)};
  canvas.drawPolygon(tail, 4);
  canvas.save();
  canvas.translate(P);
  canvas.rotate(-0.22 * facing * kDegrees);
  canvas.setBrush(at(bird));
  fillEllipse(canvas, QPointF(0, 0), 0.43 * a, 0.65 * a);
  canvas.setBrush(at(breast));
  fillEllipse(canvas, QPointF(0.28 * mm, 0.1 * a), 0.28 * a, 0.31 * a);
  canvas.setBrush(at(wing));
  fillEllipse(canvas, QPointF(-0.12 * a * facing, -0.06 * a), 0.2 * a, 0.35 * a);
  canvas.restore();
  const QPointF h = P + QPointF((0.5 + 0.1 * turnHead) * mm, -(0.5 - 0.16 * turnHead) * a);
  canvas.setBrush(at(bird));
  fillEllipse(canvas, h, 0.28 * a, 0.28 * a);
  canvas.setBrush(at(breast));
  fillEllipse(canvas, h + QPointF(0.1 * mm, 0.1 * a), 0.15 * a, 0.15 * a);
  canvas.setBrush(at(beak));
  const QPointF beakPoints[3] = {h + QPointF(0.24 * mm, -0.07 * a), h + QPointF(0.46 * mm, 0),
                                 h + QPointF(0.24 * mm, 0.07 * a)};
  canvas.drawPolygon(beakPoints, 3);
  canvas.setBrush(bg(amount));
  const double eye = std::max(0.06 * a, 0.5);
  fillEllipse(canvas, h + QPointF(0.1 * mm, -0.05 * a), eye, eye);
  if (fly > 0 && fly < 1) {
    canvas.setBrush(at(mix(bird, opaqueBg(), 0.15)));
    for (double side : {1.0, -1.0}) {
      const QPointF flap[3] = {P + QPointF(-0.25 * a, -0.1 * a),
                               P + QPointF(-0.1 * mm + 0.2 * a * side, -(0.9 * std::sin(9 * kPi * fly) * side + 0.4) * a),
                               P + QPointF(0.3 * a, -0.05 * a)};
      canvas.drawPolygon(flap, 3);
    }
  }
  const QPointF qn = tipPoint;
  QPainterPath cup;
  cup.moveTo(qn + QPointF(-1.05 * a, -0.22 * a));
  cup.cubicTo(qn + QPointF(-a, 0.55 * a), qn + QPointF(a, 0.55 * a), qn + QPointF(1.05 * a, -0.22 * a));
  cup.quadTo(qn + QPointF(0, -0.06 * a), qn + QPointF(-1.05 * a, -0.22 * a));
  cup.closeSubpath();
  canvas.setBrush(at(nestColour));
  canvas.drawPath(cup);
  QPen twigPen(at(twig), std::max(0.08 * a, 0.6));
  twigPen.setCapStyle(Qt::RoundCap);
  canvas.setPen(twigPen);
  static constexpr std::array<std::array<double, 4>, 4> kTwigs = {
      {{-1.2, -0.3, -0.25, 0.05}, {-0.45, 0.02, 0.55, -0.12}, {0.3, 0.1, 1.15, -0.32}, {-0.7, 0.28, 0.5, 0.32}}};
  for (const auto& t : kTwigs) canvas.drawLine(qn + QPointF(t[0], t[1]) * a, qn + QPointF(t[2], t[3]) * a);
  canvas.setPen(Qt::NoPen);
}

void TreeFrame::fireflies(double height, double halfWidth, double amount, double c) {
  const bool dark = luminanceOf(opaqueBg()) < 0.3;
  const QColor colour = dark ? kFireflyDark : kFireflyLight;
  const double f = std::max(0.006 * s, 1.0);
  const double glowRadius = (dark ? 3 : 4) * f;
  const double sigma = (dark ? 2.4 : 3.2) * f;
  const double glowAlpha = (dark ? 0.22 : 0.4) * amount;
  canvas.setPen(Qt::NoPen);
  // The blurred glow: a disc of radius R convolved with a Gaussian of sigma,
  // drawn as a radial gradient out to R + 3 sigma. The fall-off is the
  // Gaussian's outside the disc and full inside it.
  const double outer = glowRadius + 3 * sigma;
  QGradientStops stops;
  static constexpr int kStops = 8;
  for (int k = 0; k <= kStops; ++k) {
    const double distance = outer * k / kStops;
    const double beyond = std::max(distance - glowRadius + sigma, 0.0);
    const double share = distance <= glowRadius - sigma ? 1.0 : std::exp(-(beyond * beyond) / (2 * sigma * sigma));
    stops.append({static_cast<double>(k) / kStops, withAlpha(colour, glowAlpha * share * (k == kStops ? 0 : 1))});
  }
  // Each firefly pulses its glow through the opacity. A gradient's colour
  // table is built anew for every opacity, which costs more than the rest of
  // the firefly: on a raster device the gradient is painted once per size
  // and palette into a sprite that every firefly draws at its own place.
  const QImage* sprite = glowSprite(stops, outer);
  const double opacity = canvas.opacity();
  for (int i = 0; i < 6; ++i) {
    const double x = origin.x() + halfWidth * 0.85 * std::sin((0.017 * i + 0.11) * c + 2.1 * i) *
                                      (0.45 * std::cos(0.07 * c + i) + 0.55) * s;
    const double h = std::min(0.97 * height,
                              (0.25 * std::sin((0.013 * i + 0.09) * c + 1.3 * i) + 0.6 + 0.08 * std::sin(4.7 * i)) * height);
    const double y = origin.y() - h * s;
    const double pulse = 0.45 * std::sin((0.27 * i + 1.1) * c + 1.9 * i) + 0.55;
    canvas.setOpacity(opacity * pulse);
    if (sprite) {
      const double half = sprite->width() / sprite->devicePixelRatio() / 2;
      canvas.drawImage(QRectF(x - half, y - half, 2 * half, 2 * half), *sprite);
    } else {
      QRadialGradient glow(QPointF(x, y), outer);
      glow.setStops(stops);
      canvas.setBrush(glow);
      canvas.drawEllipse(QPointF(x, y), outer, outer);
    }
    canvas.setOpacity(opacity);
    canvas.setBrush(withAlpha(colour, (0.5 * pulse + 0.5) * amount));
    canvas.drawEllipse(QPointF(x, y), f, f);
  }
}

const QImage* TreeFrame::glowSprite(const QGradientStops& stops, double outer) {
  if (!canvas.paintEngine() || canvas.paintEngine()->type() != QPaintEngine::Raster) return nullptr;
  const QTransform device = canvas.deviceTransform();
  if (device.type() > QTransform::TxScale || device.m11() != device.m22() || device.m11() <= 0) return nullptr;
  // Drawn at fractional places with bilinear filtering: a smooth glow keeps
  // its values there.
  canvas.setRenderHint(QPainter::SmoothPixmapTransform, true);
  const double dpr = device.m11();
  struct Sprite {
    QGradientStops stops;
    double outer = 0, dpr = 0;
    QImage image;
  };
  // The key is all the sprite reads: the stops (colour, glow and fall-off),
  // its radius and the device pixel ratio.
  thread_local std::vector<Sprite> cache;
  for (std::size_t k = 0; k < cache.size(); ++k) {
    if (cache[k].outer == outer && cache[k].dpr == dpr && cache[k].stops == stops) {
      std::rotate(cache.begin(), cache.begin() + static_cast<std::ptrdiff_t>(k),
                  cache.begin() + static_cast<std::ptrdiff_t>(k) + 1);
      return &cache.front().image;
    }
  }
  // One pixel of clear border all round, so the filtering fades to nothing.
  const int side = static_cast<int>(std::ceil(2 * outer * dpr)) + 2;
  Sprite sprite{stops, outer, dpr, QImage(side, side, QImage::Format_ARGB32_Premultiplied)};
  sprite.image.setDevicePixelRatio(dpr);
  sprite.image.fill(Qt::transparent);
  {
    QPainter layer(&sprite.image);
    layer.setRenderHint(QPainter::Antialiasing, true);
    layer.setPen(Qt::NoPen);
    const QPointF centre(side / dpr / 2, side / dpr / 2);
    QRadialGradient glow(centre, outer);
    glow.setStops(stops);
    layer.setBrush(glow);
    layer.drawEllipse(centre, outer, outer);
  }
  cache.insert(cache.begin(), std::move(sprite));
  if (cache.size() > 8) cache.pop_back();
  return &cache.front().image;
}

void TreeFrame::seed(std::optional<QPointF> tipPoint, double visibility, double tipAngleValue, double lift) {
  const Life& life = *film;
  const double S = shape.leafLen * s * 0.36 * (0.84 + 0.16 * smooth(life.seed())) *
                   (1 - 0.35 * plan->young * (1 - life.seedIn()));
  double vis = visibility;
  if (!tipPoint && life.t() > plan->sprout) vis *= 1 - smooth((life.t() - plan->sprout) / 0.25);
  if (vis <= 0) return;
  const QColor colour = mix(mix(p.ink, p.accent, 0.5), p.soft, 0.3);
  double o = 0;
  if (tipPoint) {
    o = smooth(lengthOf(*tipPoint - origin) / (1.6 * S));
    if (plan->young > 0) o += (life.pulled() - o) * plan->young;
  }
  canvas.save();
  canvas.setClipRect(QRectF(QPointF(origin.x() - 8 * S, origin.y() - 40 * S), QPointF(origin.x() + 8 * S, origin.y())),
                     Qt::IntersectClip);
  canvas.setPen(Qt::NoPen);
  const double e = (1 - smooth((o - 0.15) / 0.7)) * vis;
  if (e > 0) {
    canvas.save();
    canvas.translate(origin.x(), origin.y() + 0.25 * 0.64 * S * o - lift);
    canvas.rotate(-0.42 * kDegrees);
    canvas.setBrush(faded(colour, e));
    canvas.drawEllipse(QPointF(0, 0), 0.32 * S, 0.5 * S);
    const double t = smooth(life.seed()) * e;
    if (t > 0.02) {
      const double crack = life.crack();
      QPen pen(bg(std::min(t * p.shade.alphaF() * (1 + 1.6 * crack), 1.0)), std::max((0.05 + 0.09 * crack) * S, 0.7));
      pen.setCapStyle(Qt::RoundCap);
      canvas.setPen(pen);
      canvas.drawLine(QPointF(-S * (0.3 + 0.06 * crack), -0.06 * 0.64 * S),
                      QPointF(S * (0.3 + 0.06 * crack), -0.06 * 0.64 * S));
      canvas.setPen(Qt::NoPen);
    }
    canvas.restore();
  }
  if (tipPoint) {
    const double husk = life.husk();
    const double amount = vis * smooth(o / 0.35) * (1 - husk);
    if (amount > 0) {
      const double S2 = 0.46 * S;
      const QPointF centre = *tipPoint - QPointF(std::cos(tipAngleValue), -std::sin(tipAngleValue)) * (0.18 * S2) +
                             QPointF(0.6 * S2 * husk, 1.4 * S2 * husk * husk);
      canvas.save();
      canvas.translate(centre);
      canvas.rotate((-tipAngleValue + 0.9 * husk) * kDegrees);
      canvas.setBrush(faded(colour, amount));
      canvas.drawEllipse(QPointF(0, 0), 0.31 * S2, 0.5 * S2);
      canvas.restore();
    }
  }
  canvas.restore();
}

}  // namespace vamsu::app::tree
