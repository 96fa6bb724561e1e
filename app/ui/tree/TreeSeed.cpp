// The seed leaves and the seed of a growth film.
#include "app/ui/tree/TreeSeed.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "app/data/tree/scene/Curves.h"
#include "app/data/tree/scene/Tones.h"
#include "app/ui/tree/LeafStamp.h"
#include "app/ui/tree/TreeColors.h"
#include "app/ui/tree/TreeFrame.h"

namespace vamsu::app::tree {

// Draws the two seed leaves from the tree's growth or its film, then the seed, which needs a film.
// The leaf on the positive side leaves its tip and tip angle in the members and the seed is hung
// there, so the leaves have to be laid out first. Clips that end at the ground line hide what
// sinks below it.
TreeSeed::TreeSeed(const TreeFrame& frame, LeafStamp& stamp) : f_(frame), canvas_(frame.canvas), stamp_(stamp) {}

void TreeSeed::noteTip(QPointF at, double angle, double size, double open, double bend) {
  // The bend drops out of the tip's direction as the leaf opens. Angles turn counter-clockwise
  // with y up, so the sine is negated for the screen.
  tipAngle_ = angle - bend * (1 - smooth(open));
  tip_ = at + QPointF(std::cos(tipAngle_), -std::sin(tipAngle_)) * (f_.L * size * leafLength(open));
}

void TreeSeed::draw() {
  const double goneNow = f_.film ? f_.film->gone() : gone(f_.g);
  double amount = tree::seedLeaves(f_.g, goneNow);
  double open = f_.film ? f_.film->seedLeaves() : 1.0;
  // A change from a tree too small for seed leaves to one that has them takes their size from the
  // target at once and lets them unfold instead: closed until an ease of 0.15, then for example
  // (0.575 - 0.15) / 0.85 = 0.5 open.
  if (f_.sc.from && tree::seedLeaves(f_.sc.from->shown) == 0 && f_.sc.from->shown < 0.07 &&
      tree::seedLeaves(f_.sc.target.shown) > 0) {
    amount = tree::seedLeaves(f_.sc.target.shown);
    open = std::min(open, clamp01((f_.sc.ease - 0.15) / 0.85));
  }
  const bool young = f_.film && f_.plan->young > 0;
  bool drew = false;
  if (amount > 0 && f_.r[0] > 0) {
    double e = 1.25 * amount;
    if (young) e *= f_.film->seedLeafSize();
    QPointF at = f_.px(0, f_.shape.cotyledonAt(f_.g));
    const double f = smooth(goneNow);
    // At f = 1 the base lies f_.L * e below the ground line, where the clip cuts it off.
    if (f > 0) at.setY(at.y() + (f_.origin.y() - at.y() + f_.L * e) * f);
    const double tilt = young ? f_.hookDir * f_.hookAngle : 0.0;
    const double closed = young ? f_.film->closed() : 0.0;
    canvas_.save();
    if (young || goneNow > 0) {
      canvas_.setClipRect(QRectF(QPointF(f_.origin.x() - f_.sc.side, f_.origin.y() - 2 * f_.sc.side),
                                 QPointF(f_.origin.x() + f_.sc.side, f_.origin.y())),
                          Qt::IntersectClip);
    }
    QPainterPath narrowPath;
    const QPainterPath* outline = &stamp_.path();
    if (goneNow > 0) {
      const double ratio = leafWidthOf(f_.shape.leafForm) * (1 - 0.55 * smooth(goneNow / 0.6));
      narrowPath = stamp_.outline(ratio, 2);
      outline = &narrowPath;
    }
    for (double sideSign : {1.0, -1.0}) {
      const double spreadAngle = 0.95 + 0.25 * smooth((f_.g - 0.055) / 0.06) +
                                 (0.55 - cotyledonOpen(f_.g)) * smooth((goneNow - 0.1) / 0.5) +
                                 0.0275 * std::sin(1.4 * f_.w + sideSign) - closed;
      const double angle = f_.sway[0] + kPi / 2 - tilt + spreadAngle * sideSign;
      const double bend = young ? 0.0 : 0.8 * sideSign;
      if (sideSign > 0) noteTip(at, angle, e, open, bend);
      stamp_.draw(at, angle, e, f_.p.tones[0], open, bend, outline, true);
    }
    canvas_.restore();
    drew = true;
  }
  if (f_.film && f_.film->seedShown() > 0) {
    // The tip is passed on only when leaves were drawn in this call; otherwise it could still hold
    // an earlier place.
    seed(drew ? tip_ : std::nullopt, f_.film->seedShown() * f_.seedSeen, tipAngle_, f_.seedLift);
  }
}

void TreeSeed::seed(std::optional<QPointF> tipPoint, double visibility, double tipAngleValue, double lift) {
  const Life& life = *f_.film;
  const double S = f_.shape.leafLen * f_.s * 0.36 * (0.84 + 0.16 * smooth(life.seed())) *
                   (1 - 0.35 * f_.plan->young * (1 - life.seedIn()));
  double vis = visibility;
  if (!tipPoint && life.t() > f_.plan->sprout) vis *= 1 - smooth((life.t() - f_.plan->sprout) / 0.25);
  if (vis <= 0) return;
  const QColor colour = mix(mix(f_.p.ink, f_.p.accent, 0.5), f_.p.soft, 0.3);
  double o = 0;
  // Follows the tip's distance from the ground point, against 1.6 S. In a young film `young` then
  // blends in the film's own value: o 0.2, pulled 0.6 and young 0.5 give 0.4.
  if (tipPoint) {
    o = smooth(lengthOf(*tipPoint - f_.origin) / (1.6 * S));
    if (f_.plan->young > 0) o += (life.pulled() - o) * f_.plan->young;
  }
  canvas_.save();
  canvas_.setClipRect(
      QRectF(QPointF(f_.origin.x() - 8 * S, f_.origin.y() - 40 * S), QPointF(f_.origin.x() + 8 * S, f_.origin.y())),
      Qt::IntersectClip);
  canvas_.setPen(Qt::NoPen);
  // The seed on the ground fades between o of 0.15 and 0.85, the one on the tip comes in up to
  // 0.35, so they overlap and the seed does not vanish in between.
  const double e = (1 - smooth((o - 0.15) / 0.7)) * vis;
  if (e > 0) {
    canvas_.save();
    canvas_.translate(f_.origin.x(), f_.origin.y() + 0.25 * 0.64 * S * o - lift);
    canvas_.rotate(-0.42 * kDegrees);
    canvas_.setBrush(faded(colour, e));
    canvas_.drawEllipse(QPointF(0, 0), 0.32 * S, 0.5 * S);
    const double t = smooth(life.seed()) * e;
    if (t > 0.02) {
      const double crack = life.crack();
      QPen pen(f_.bg(std::min(t * f_.p.shade.alphaF() * (1 + 1.6 * crack), 1.0)),
               std::max((0.05 + 0.09 * crack) * S, 0.7));
      pen.setCapStyle(Qt::RoundCap);
      canvas_.setPen(pen);
      canvas_.drawLine(QPointF(-S * (0.3 + 0.06 * crack), -0.06 * 0.64 * S),
                       QPointF(S * (0.3 + 0.06 * crack), -0.06 * 0.64 * S));
      canvas_.setPen(Qt::NoPen);
    }
    canvas_.restore();
  }
  if (tipPoint) {
    const double husk = life.husk();
    const double amount = vis * smooth(o / 0.35) * (1 - husk);
    if (amount > 0) {
      const double S2 = 0.46 * S;
      // The husk drifts evenly sideways and falls ever faster: at husk 0.5 it is 0.3 across and
      // 0.35 down, at 1 it is 0.6 and 1.4, in units of S2.
      const QPointF centre = *tipPoint - QPointF(std::cos(tipAngleValue), -std::sin(tipAngleValue)) * (0.18 * S2) +
                             QPointF(0.6 * S2 * husk, 1.4 * S2 * husk * husk);
      canvas_.save();
      canvas_.translate(centre);
      canvas_.rotate((-tipAngleValue + 0.9 * husk) * kDegrees);
      canvas_.setBrush(faded(colour, amount));
      canvas_.drawEllipse(QPointF(0, 0), 0.31 * S2, 0.5 * S2);
      canvas_.restore();
    }
  }
  canvas_.restore();
}

}  // namespace vamsu::app::tree
