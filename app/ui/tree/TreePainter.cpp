/*
 * Paints one frame of a tree from a fixed set of parameters. paint() places the foot of the tree
 * in the box, draws the ground line if asked, and has sceneOf() turn the parameters into a scene.
 * A TreeFrame is then set up from that scene, and drawTree() runs its passes from back to front,
 * but only if the set-up succeeds. The passes share that frame, and the residents also take the
 * hole and the trunk from the wood.
 */
#include "app/ui/tree/TreePainter.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>

#include "app/data/tree/scene/Curves.h"
#include "app/data/tree/scene/FirstMinuteFilm.h"
#include "app/data/tree/scene/Tones.h"
#include "app/ui/paint/DirectFill.h"
#include "app/ui/tree/LeafStamp.h"
#include "app/ui/tree/TreeColors.h"
#include "app/ui/tree/TreeFoliage.h"
#include "app/ui/tree/TreeFrame.h"
#include "app/ui/tree/TreeFruit.h"
#include "app/ui/tree/TreeResidents.h"
#include "app/ui/tree/TreeSeed.h"
#include "app/ui/tree/TreeWood.h"

namespace vamsu::app::tree {

namespace {

// A set-up frame's steps in their fixed order: the wood with the residents
// that live on it, the fruit stems, the seed leaves and the seed, the elder
// and young leaves, the berries, and the nest and fireflies above them all.
void drawTree(const TreeFrame& frame) {
  LeafStamp stamp(frame);
  TreeWood wood(frame);
  wood.draw();
  TreeResidents residents(frame, wood.hole(), wood.trunk());
  residents.drawOwlAndSquirrel();
  TreeFruit fruit(frame);
  fruit.drawStems();
  TreeSeed(frame, stamp).draw();
  TreeFoliage foliage(frame, stamp);
  foliage.drawElderLeaves();
  foliage.drawLeaves();
  fruit.drawBerries();
  residents.drawNestAndFireflies();
}

}  // namespace

QColor TreePainter::soilColor() const {
  return qcolorOf(soilColorOf(rgbaOf(p_.ink), rgbaOf(p_.accent), rgbaOf(p_.line)));
}

QColor TreePainter::bg(double a) const { return withAlpha(p_.shade, a); }

// The shape is compared by address. The wind clock is not compared, so two painters that differ in
// it alone count as equal.
bool TreePainter::shouldRepaint(const TreePainter& o) const {
  const Params& a = p_;
  const Params& b = o.p_;
  const auto sameState = [](const TreeState& x, const TreeState& y) {
    return x.growth == y.growth && x.weekMet == y.weekMet && x.weeksMet == y.weeksMet && x.fresh == y.fresh &&
           x.age == y.age;
  };
  return a.shape != b.shape || !sameState(a.state, b.state) || a.grow != b.grow || a.ground != b.ground ||
         a.fit != b.fit || a.wood != b.wood || a.tones[0] != b.tones[0] || a.line != b.line || a.fruit != b.fruit ||
         a.mix != b.mix || a.from != b.from || a.tickFrom != b.tickFrom || a.tickAt != b.tickAt ||
         a.moving != b.moving || a.flyFrom != b.flyFrom || a.skyTick != b.skyTick || a.sprouting != b.sprouting ||
         a.sproutStage != b.sproutStage || a.first != b.first || a.firstBase != b.firstBase ||
         a.firstAt != b.firstAt || a.firstMoves != b.firstMoves || a.firstStill != b.firstStill;
}

void TreePainter::paint(QPainter& canvas, const QSizeF& size) const {
  if (!p_.shape) return;
  const double side = std::min(size.width(), size.height());
  // The foot of the tree: in a 200 by 200 box it lies at (100, 188).
  const QPointF origin(size.width() / 2, size.height() - 0.06 * side);
  canvas.save();
  canvas.setRenderHint(QPainter::Antialiasing, true);
  const DirectScope direct(canvas);
  if (p_.ground) {
    QPen pen(p_.line, std::max(0.008 * side, 1.0));
    pen.setCapStyle(Qt::RoundCap);
    canvas.setPen(pen);
    canvas.drawLine(origin - QPointF(0.3 * side, 0), origin + QPointF(0.3 * side, 0));
  }
  TreeFrame frame(p_, canvas, origin, sceneOf(side));
  if (frame.setUp()) drawTree(frame);
  canvas.restore();
}

// Sprouting with a mix wins over the first minute, and that over the steady tree.
TreeScene TreePainter::sceneOf(double side) const {
  const Look current = Look::of(p_.state);
  TreeScene scene;
  scene.side = side;
  scene.state = p_.state;
  if (p_.sprouting && p_.mix) {
    const double mixValue = *p_.mix;
    scene.look = scene.target = current;
    scene.soil = true;
    if (p_.sproutStage && p_.grow >= 1) {
      // The mix carries the stage on to 60: from 20, a mix of 0.5 gives 40.
      const double stage = *p_.sproutStage + (60 - *p_.sproutStage) * mixValue;
      scene.progress = firstReveal(*p_.shape, p_.state, stage);
      scene.firstStage = stage;
    } else {
      // Two films in a row on one progress value: grow until it reaches 1, then the mix.
      scene.progress = p_.grow < 1 ? p_.grow : mixValue;
    }
  } else if (p_.first) {
    // The scene takes the state that the first minute leads to, not the one in the parameters.
    scene.state = p_.first->after;
    const Look look = Look::of(scene.state);
    scene.look = scene.target = look;
    const double elapsed = firstSecondsOf(p_.first, p_.firstMoves, p_.firstBase, p_.firstAt, p_.clock);
    const double stage = firstMinuteStage(p_.firstStill, elapsed);
    scene.progress = firstReveal(*p_.shape, scene.state, stage);
    scene.soil = true;
    scene.rise = smooth(p_.grow);
    scene.firstStage = stage;
  } else {
    // At a mix of 1 the blend drops out and the current look is drawn as it is.
    const bool blending = p_.from && p_.mix && *p_.mix < 1;
    Look drawn = current;
    if (blending) {
      scene.ease = easeInOutSine(*p_.mix);
      drawn = Look::lerp(*p_.from, current, scene.ease);
      scene.from = p_.from;
    } else if (p_.tickFrom) {
      // Freshness moves from its old value to the current one within 1.05 s of the wind clock;
      // 0.525 s after tickAt it is halfway.
      const double t = clamp01((p_.clock - p_.tickAt) / 1.05);
      if (t < 1) drawn = drawn.withFresh(*p_.tickFrom + (current.fresh - *p_.tickFrom) * t);
    }
    scene.look = drawn;
    // look is what this frame shows, target is where the blend or tick ends.
    scene.target = current;
    scene.progress = p_.grow;
  }
  return scene;
}

}  // namespace vamsu::app::tree
