#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/data/tree/shape/LeafMeasures.h"
#include "app/data/tree/shape/TreeRecords.h"

class QObject;

namespace vamsu::app::tree {

class LifePlan;

// A measured pose: the summed squared leaf lengths and how far the tree
// reaches (half width at most 0.5, height at most 1, neither below 0.02).
struct Measure {
  double area = 0.0;
  double halfWidth = 0.0;
  double height = 0.0;
};

struct Extent {
  double halfWidth = 0.0;
  double height = 0.0;
};

// The procedural tree of one tree key: a young skeleton of curved branches
// with leaves and fruit spots, the aged skeleton it takes on in old age with
// its elder leaves, and the few choices the painter needs. It holds no growth
// state; the queries below pose it at any growth g and age (both 0..1).
//
// The same key gives the same shape, bit for bit, on every machine and in
// every run. A shape is never stored: `of` rebuilds it from the key once per
// run and keeps it for the rest of the run. Shapes are handed out as const
// references; the few caches the queries keep are unguarded, so a shape in the
// cache is used on the UI thread only.
class TreeShape {
 public:
  static constexpr double lengthFactor[4] = {1.0, 0.72, 0.56, 0.46};

  // The seed of a key: FNV-1a over its UTF-16 code units, the state cut to
  // 31 bits after every unit (the empty key keeps the uncut offset basis).
  static std::int64_t hash(const QString& key);

  // The cached shape of a key; a miss builds it on the calling (UI) thread.
  static const TreeShape& of(const QString& key);
  // Builds the shapes of the keys that are neither cached nor under way in
  // one background worker and caches each on the UI thread as soon as it is
  // built, never replacing a shape that is already there. `done` runs on the
  // UI thread once the worker has finished (false when it failed; those keys
  // are then built on first use), and only while `receiver` lives: whoever waits may be gone by then, the shapes are cached
  // all the same. Under the test marker nothing is built.
  static void prepare(const QStringList& keys);
  // Whether `of` answers at once: the key's shape is cached (always under
  // the test marker, where `of` builds what it is asked).
  static bool ready(const QString& key);
  // Runs `then` on the UI thread once the key's shape is ready, building it
  // in the background unless that is under way; only while `receiver`
  // lives. A shape whose building failed counts as ready: `of` builds it.
  static void whenReady(const QString& key, QObject& receiver, std::function<void()> then);
  static void prepare(const QStringList& keys, QObject& receiver, std::function<void(bool ok)> done);
  // One shape per key, in order, built on the calling thread without the
  // cache: the body of the background worker.
  static std::vector<std::unique_ptr<TreeShape>> buildAll(const QStringList& keys);

  TreeShape(const TreeShape&) = delete;
  TreeShape& operator=(const TreeShape&) = delete;
  ~TreeShape();

  // --- The records ---------------------------------------------------------
  std::vector<Branch> branches;   // trunk first, depth first
  std::vector<Leaf> leaves;       // young leaves in their placed order
  std::vector<Leaf> fruits;       // three spots per non-trunk branch, shuffled
  std::vector<Leaf> elder;        // elder leaves of old age (birth is an age)
  std::vector<int> tipChild;      // per branch: lowest child with at ≥ 1, or −1
  std::map<int, double> earlyLimbs;  // limbs moved onto the first-leaf schedule
  int leafForm = 0;               // picks the leaf width ratio
  double leafLen = 0.0;           // leaf length in shape units
  int limbCount = 0;
  std::vector<int> ends;          // uncut twigs shuffled, then depth-2 branches by phase
  std::vector<int> regrow;        // leaf indices: tip leaves first, each group shuffled
  std::vector<Point> fallen;      // four fallen leaves: x offset and angle
  int nestFork = 0;
  int squirrelLimb = 0;
  std::vector<Bone> old;          // the aged skeleton, one bone per branch
  std::vector<double> turns;      // per branch: aged chord direction − young one
  std::vector<Knot> knots;
  std::vector<GroundLine> roots;
  std::vector<GroundLine> crawl;
  std::vector<Stub> stubs;
  Hollow hollow;

  // Width ÷ length of a leaf: 0.36, 0.54 or 0.74 by `leafForm`.
  double leafWidth() const;
  double stemLength() const { return stemLength_; }
  double reach(int branch) const { return reach_[branch]; }
  double firstTwig() const { return firstTwig_; }
  const std::vector<int>& nearNest() const { return nearNest_; }

  // --- Pose queries --------------------------------------------------------
  // Grown share 0..1 of a branch at g; endG is the growth a growth film ends at.
  double grown(int branch, double g, std::optional<double> endG = std::nullopt) const;
  // The growth at which a branch reaches grown share x.
  double growthAt(int branch, double x) const;
  // The trunk's length at growth a as a share of its length at g.
  double stemShare(double a, double g) const;
  // Where along its parent (0..1) branch i starts at g.
  double attach(int i, double g) const;
  double turnAt(int i, double age) const;
  // The skeleton at an age: the young bones themselves for age ≤ 0, else a
  // blend toward the aged skeleton (the last one is kept).
  std::shared_ptr<const std::vector<Bone>> bonesAt(double age) const;
  static double topOf(const std::vector<Bone>& bones);
  Pose pose(double g, double age, std::optional<double> endG = std::nullopt) const;
  double upright(const Leaf& leaf, double g) const;
  // Where a leaf sits: `point(i, t)` gives the posed point of branch i at t and
  // `way(i)` the posed direction at its end; rot is the branch's extra turn.
  template <class PointFn, class WayFn>
  Place where(const Leaf& leaf, const std::vector<double>& grown, PointFn point, WayFn way, double rot,
              double g) const;
  Place whereIn(const Leaf& leaf, const Pose& pose, double rot, double g) const;
  static double wayOf(const Bone& bone);
  static double leafScale(double g);
  double ownSize(const Leaf& leaf, double a, double g) const;
  double leafSizeAt(const Leaf& leaf, double a, double g) const;
  double cotyledonAt(double g) const;

  // --- Leaf measures -------------------------------------------------------
  // A leaf's footprint in a pose, or none when it is not shown; `whole`
  // measures it at full size whatever its birth and branch growth.
  std::optional<Footprint> leafIn(const Leaf& leaf, const Pose& pose, double g, double age,
                                  bool whole = false) const;

  // --- Extent, fill and zoom -----------------------------------------------
  Measure measure(double g, double age = 0, bool film = false,
                  std::optional<double> endG = std::nullopt) const;
  Extent extentAt(double g, double age = 0, bool film = false,
                  std::optional<double> endG = std::nullopt) const;
  // The magnification that makes the tree fill its box.
  double fillAt(double g, double age) const;
  const std::vector<double>& fills() const;
  const std::vector<double>& fillSlopes() const;

  // --- Growth film ---------------------------------------------------------
  // The film of this shape that ends at g and age; the last plan is kept and
  // handed out again while g and age stay the same.
  std::shared_ptr<const LifePlan> lifeAt(double g, double age) const;

 private:
  explicit TreeShape(const QString& key);

  // Values read once from the grown records: the young bones, the trunk's
  // length and each branch's reach from the normalised young skeleton;
  // the first twig's birth and the ends near the nest once all is grown.
  void settleYoung();
  void settleChoices();

  std::shared_ptr<const std::vector<Bone>> youngBones_;
  double stemLength_ = 0.0;
  std::vector<double> reach_;
  double firstTwig_ = 1.0;
  std::vector<int> nearNest_;

  // Query caches: the last posed age, the fill tables, the age curve of the
  // last growth asked and the last film plan.
  mutable std::optional<double> bonesAge_;
  mutable std::shared_ptr<const std::vector<Bone>> bonesCache_;
  mutable std::vector<double> fills_;
  mutable std::vector<double> fillSlopes_;
  mutable std::optional<double> ageFillG_;
  mutable std::vector<Point> ageFill_;
  mutable std::shared_ptr<const LifePlan> plan_;
};

template <class PointFn, class WayFn>
Place TreeShape::where(const Leaf& leaf, const std::vector<double>& grown, PointFn point, WayFn way,
                       double rot, double g) const {
  if (!leaf.tip) return {point(leaf.branch, leaf.along), leaf.angle + rot};
  int k = leaf.branch;
  int c = k;
  for (;;) {
    const int next = tipChild[k];
    if (next < 0 || !(grown[next] > 0)) break;
    c = k;
    k = next;
  }
  double angle = leaf.tilt + way(c);
  if (c != k) angle += turn(way(k) - way(c)) * smooth(grown[k] / 0.4);
  const double u = upright(leaf, g);
  if (u > 0) angle += turn(way(0) - angle) * u;
  return {point(k, 1.0), angle};
}

// The leaf's width ratio for a leaf form.
double leafWidthOf(int leafForm);

// The fill of one extent: the magnification at which the tree first touches
// a box 1 high and 1 wide, softened into 1..4.
double fillOf(double halfWidth, double height);
// Monotone cubic interpolation over (x, y) pairs sorted by x.
double monotone(const std::vector<Point>& points, double x);
// The fill to a power (power 0 gives 1).
double zoom(const TreeShape& shape, double g, double power, double age);

// Seed-leaf curves.
double cotyledonSize(double g);
double gone(double g);
double seedLeaves(double g, std::optional<double> goneShare = std::nullopt);
double cotyledonOpen(double g);
double cotyledonFold(double g, double goneShare);
// The trunk's share curve: it runs ahead of its plain share mid-growth.
double trunk(double x);
// p sunk toward `depth` below the ground line by `amount`.
Point sunk(Point p, double depth, double amount);

}  // namespace vamsu::app::tree
