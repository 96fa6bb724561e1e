/*
 * Builds a tree's records from its key and settles the values that the pose queries read later.
 * The constructor runs in a strict order: the young skeleton is grown and measured, then aged,
 * then given leaves, and the choices come last because they read the aged bones. The generators
 * are all seeded from the key's hash, so equal keys repeat the same draws.
 */
#include "app/data/tree/shape/TreeShape.h"

#include "app/data/tree/shape/GrowthFilm.h"
#include "app/data/tree/shape/LeafPlacement.h"
#include "app/data/tree/shape/OldAge.h"
#include "app/data/tree/shape/SkeletonGrowth.h"
#include "app/data/tree/shape/TreeRandom.h"

namespace vamsu::app::tree {
namespace {

constexpr std::int64_t kOldAgeSalt = 0x2545f491;
constexpr std::int64_t kLeafSalt = 0x5bd1e995;

}  // namespace

std::int64_t TreeShape::hash(const QString& key) {
  std::uint64_t h = 0x811c9dc5ULL;
  // The state is below 2^32 before each product and the prime is just above 2^24, so the 64-bit
  // product cannot overflow before the mask.
  for (const QChar c : key) h = ((h ^ c.unicode()) * 16777619ULL) & 0x7fffffffULL;
  return static_cast<std::int64_t>(h);
}

double leafWidthOf(int leafForm) {
  switch (leafForm) {
    case 0:
      return 0.36;
    case 1:
      return 0.54;
    default:
      return 0.74;
  }
}

double TreeShape::leafWidth() const { return leafWidthOf(leafForm); }

TreeShape::~TreeShape() = default;

std::vector<std::unique_ptr<TreeShape>> TreeShape::buildAll(const QStringList& keys) {
  std::vector<std::unique_ptr<TreeShape>> shapes;
  shapes.reserve(keys.size());
  // The constructor is private, which rules out make_unique.
  for (const QString& key : keys) shapes.push_back(std::unique_ptr<TreeShape>(new TreeShape(key)));
  return shapes;
}

TreeShape::TreeShape(const QString& key) {
  // Three generators, each used in a fixed order: the skeleton's before and
  // after leaf placement, old age's and the extra leaves' in between.
  const std::int64_t seed = hash(key);
  TreeRandom random(seed);
  SkeletonGrowth skeleton(*this, random);
  skeleton.grow();
  settleYoung();
  const std::vector<double> jitter = skeleton.leafJitter();

  TreeRandom oldAgeRandom(seed ^ kOldAgeSalt);
  OldAge oldAge(*this);
  oldAge.grow(oldAgeRandom);
  TreeRandom leafRandom(seed ^ kLeafSalt);
  LeafPlacement(*this, jitter, leafRandom).run();
  oldAge.thin();

  skeleton.choose(seed);
  settleChoices();
}

// Copies only the Bone part of each branch. It needs a trunk at index 0 and a nonzero leafLen: a
// chord of 0.3 with leaves of 0.1 gives a reach of 3.
void TreeShape::settleYoung() {
  auto bones = std::make_shared<std::vector<Bone>>();
  bones->reserve(branches.size());
  for (const Branch& b : branches) bones->push_back(static_cast<const Bone&>(b));
  youngBones_ = std::move(bones);
  const int count = static_cast<int>(branches.size());
  stemLength_ = branches[0].chord();
  reach_.resize(count);
  for (int i = 0; i < count; ++i) reach_[i] = branches[i].chord() / leafLen;
}

void TreeShape::settleChoices() {
  const int count = static_cast<int>(branches.size());
  for (int i = 1; i < count; ++i) {
    // With no uncut branch besides the trunk, firstTwig_ stays 1.
    if (!branches[i].cut) firstTwig_ = minOf(firstTwig_, branches[i].birth);
  }
  // Closer than 1.9 leaf lengths to the nest's point, 1.6 leaf lengths above
  // the fork's tip; the lift is taken off the twig's point.
  const Point fork = old[nestFork].to;
  for (const int e : ends) {
    // With leafLen 0.1, a point whose y is 0.16 above the fork's gives dy = 0, and the limit is
    // 0.19.
    const Point p = old[e].pointAt(0.8);
    const double dx = (p.x - 0) - fork.x;
    const double dy = (p.y - 1.6 * leafLen) - fork.y;
    if (std::sqrt(dx * dx + dy * dy) < 1.9 * leafLen) nearNest_.push_back(e);
  }
}

}  // namespace vamsu::app::tree
