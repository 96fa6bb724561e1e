#pragma once

#include <memory>
#include <vector>

#include "app/data/tree/shape/TreeMath.h"

// The records a tree shape is made of. Shape space: x to the right, y up, the
// trunk's base at the origin, angles in radians with 0 along +x.
namespace vamsu::app::tree {

// One curved segment: a quadratic curve with an optional sideways wave.
struct Bone {
  Point from;
  Point via;
  Point to;
  double bow = 0.0;   // amplitude of the sideways wave; 0 on every young branch
  double wave = 0.0;  // phase of the wave

  // The point at fraction t (0..1) along the bone.
  Point pointAt(double t) const;
  // The direction of the chord from `from` to `to`.
  double dir() const;
  // Plain chord length.
  double chord() const;
};

// One branch of the young skeleton.
struct Branch : Bone {
  int depth = 0;        // 0 trunk, 1 limb, 2 branch, 3 twig level
  int limb = -1;        // the depth-1 limb it belongs to; −1 for the trunk
  int parent = -1;      // index of the parent; −1 for the trunk
  double at = 0.0;      // fraction along the parent where it starts; 1 = the parent's tip
  double phase = 0.0;
  double width = 0.0;
  double tipWidth = 0.0;
  double birth = 0.0;   // growth at which it starts to grow
  double span = 0.0;    // growth it takes to reach full length
  bool twig = false;
  bool cut = false;     // pruned by leaf placement: never shown
};

// One leaf, elder leaf or fruit spot.
struct Leaf {
  int branch = 0;
  double along = 0.0;
  double size = 0.0;
  double phase = 0.0;
  double angle = 0.0;
  double birth = 0.0;   // young leaves: a growth; elder leaves: an age
  bool tip = false;     // rides the growing tip of its shoot
  bool first = false;   // the tree's first true leaf
  double tilt = 0.0;    // direction of a tip leaf relative to its shoot
  double light = 0.0;   // 0..1 weight toward the light leaf tone
  bool fades = false;   // fades away as the tree ages
};

// A knot on the old wood; the painter shows it from `showAge` on.
struct Knot {
  int branch = 0;
  double along = 0.0;
  double side = 0.0;
  double showAge = 0.0;
};

// The stub of a broken branch.
struct Stub {
  int branch = 0;
  double along = 0.0;
  double side = 0.0;
  double length = 0.0;
  double showAge = 0.0;
};

// A surface root or a creeping line at the foot; `a` and `b` are shape values
// of the painter.
struct GroundLine {
  double side = 0.0;
  double a = 0.0;
  double b = 0.0;
  double showAge = 0.0;
};

struct Hollow {
  double height = 0.0;  // fraction along the trunk
  double offset = 0.0;  // sideways
};

// The skeleton at a growth and an age: the posed bones (shared with the
// shape's cache), each branch's grown fraction and where its base sits.
struct Pose {
  std::shared_ptr<const std::vector<Bone>> bones;
  std::vector<double> grown;
  std::vector<Point> origin;

  // The posed point at t along branch i: the bone scaled about its start by
  // the grown fraction and moved onto the branch's origin.
  Point pointOf(int i, double t) const {
    const Bone& bone = (*bones)[i];
    return origin[i] + (bone.pointAt(t) - bone.from) * grown[i];
  }
};

// Where a leaf sits and which way it points.
struct Place {
  Point point;
  double angle = 0.0;
};

}  // namespace vamsu::app::tree
