#include "app/data/tree/shape/TreeShape.h"

#include "app/data/tree/shape/GrowthFilm.h"
#include "app/data/tree/shape/LeafPlacement.h"
#include "app/data/tree/shape/TreeRandom.h"

namespace vamsu::app::tree {
namespace {

constexpr std::int64_t kOldAgeSalt = 0x2545f491;
constexpr std::int64_t kLeafSalt = 0x5bd1e995;

Leaf newLeaf(int branch, double along, double size, double phase, double angle) {
  Leaf leaf;
  leaf.branch = branch;
  leaf.along = along;
  leaf.size = size;
  leaf.phase = phase;
  leaf.angle = angle;
  return leaf;
}

// Grows the young skeleton depth first: a child's whole subtree, with every
// one of its draws, is finished before its parent draws anything more.
class Grower {
 public:
  Grower(TreeShape& shape, TreeRandom& random) : shape_(shape), random_(random) {}

  void start() {
    spread_ = random_.r(0.42, 0.9);
    ratio_ = random_.r(0.64, 0.74);
    bend_ = random_.r(0.1, 0.26);
    lean_ = random_.r(0.04, 0.38);
    shape_.leafForm = static_cast<int>(random_.nextInt(3));
    shape_.leafLen = random_.r(0.064, 0.078);
    if (shape_.leafForm == 2) shape_.leafLen *= 0.86;
    const double angle = kPi / 2 + random_.r(-0.09, 0.09);
    const double length = random_.r(0.3, 0.46);
    grow({0, 0}, angle, length, 0, 0.058, -1, -1, 0.0);
    shape_.limbCount = limbs_;
  }

 private:
  double leaned(double theta) const { return theta + (kPi / 2 - theta) * lean_; }

  void grow(Point origin, double angle, double length, int depth, double width, int limb, int parent,
            double at) {
    const Point dir{std::cos(angle), std::sin(angle)};
    const Point normal{-std::sin(angle), std::cos(angle)};
    const Point end = origin + dir * length;
    const double side = angle >= kPi / 2 ? -1.0 : 1.0;
    double bendAmount = side * random_.r(0.4, 1.0) * bend_;
    bendAmount = bendAmount * (depth == 0 ? 0.35 : 1.0);

    double birth = 0.0;
    if (depth == 1) {
      birth = 0.1 + 0.06 * clampTo((at - 0.5) / 0.5, 0, 1);
    } else if (depth >= 2) {
      double step = at >= 1 ? 0.1 : 0.14;
      if (depth == 2) step = step / 2;
      const double base = shape_.branches[parent].birth + step;
      birth = base + random_.r(0, 0.06);
    }
    const double span = minOf(TreeShape::lengthFactor[depth], 1 - birth);
    const Point via = (origin + dir * (length * 0.5)) + normal * (bendAmount * length);
    const double phase = random_.r(0, 6.28);

    const int index = static_cast<int>(shape_.branches.size());
    Branch branch;
    branch.from = origin;
    branch.via = via;
    branch.to = end;
    branch.depth = depth;
    branch.limb = limb;
    branch.parent = parent;
    branch.at = at;
    branch.phase = phase;
    branch.width = width;
    branch.tipWidth = 0.58 * width;
    branch.birth = birth;
    branch.span = span;
    branch.twig = true;
    shape_.branches.push_back(branch);

    if (depth == 0) {
      shape_.branches[index].twig = false;
      const int n = static_cast<int>(random_.nextInt(2)) + 2;
      double s = random_.nextBool() ? 1.0 : -1.0;
      for (int i = 0; i < n; ++i) {
        const double a = ((i + random_.r(0, 0.6)) * 0.4) / n + 0.5;
        const Point o = shape_.branches[index].pointAt(a);
        double theta = angle + s * spread_ * random_.r(0.9, 1.25);
        theta = leaned(theta);
        const double len = (ratio_ * length) * random_.r(0.75, 0.98);
        const double w = ((1 - a * 0.42) * width) * 0.66;
        grow(o, theta, len, 1, w, limbs_++, index, a);
        s = -s;
      }
      for (const double sign : {1.0, -1.0}) {
        double theta = angle + sign * (spread_ * random_.r(0.35, 0.6));
        theta = leaned(theta);
        const double len = (ratio_ * length) * random_.r(0.8, 1.0);
        grow(end, theta, len, 1, width * 0.5, limbs_++, index, 1.0);
      }
      return;
    }

    if (depth <= 2) {
      shape_.branches[index].twig = false;
      for (const double sign : {1.0, -1.0}) {
        double theta = angle + sign * (spread_ * random_.r(0.45, 0.9));
        theta = leaned(theta);
        const double len = (ratio_ * length) * random_.r(0.85, 1.05);
        grow(end, theta, len, depth + 1, width * 0.55, limb, index, 1.0);
      }
      const double q = random_.nextDouble();
      if (q < 0.55) {
        const double a = random_.r(0.4, 0.65);
        const Point o = shape_.branches[index].pointAt(a);
        const double s = random_.nextBool() ? 1.0 : -1.0;
        double theta = angle + s * spread_ * random_.r(0.8, 1.1);
        theta = leaned(theta);
        const double len = (ratio_ * length) * random_.r(0.6, 0.8);
        grow(o, theta, len, depth + 1, width * 0.48, limb, index, a);
      }
    }

    const bool twig = shape_.branches[index].twig;
    double s = random_.nextBool() ? 1.0 : -1.0;
    static const std::vector<double> twigAlongs{0.45, 0.75};
    static const std::vector<double> limbAlongs{0.45, 0.7, 0.9};
    static const std::vector<double> branchAlongs{0.5, 0.85};
    const std::vector<double>& alongs = twig ? twigAlongs : (depth == 1 ? limbAlongs : branchAlongs);
    for (const double along : alongs) {
      const double leafAngle = angle + s * random_.r(0.7, 1.15);
      const double size = random_.r(0.8, 1.0);
      random_.nextInt(3);  // drawn and dropped: every leaf record takes it
      const double phase2 = random_.r(0, 6.28);
      shape_.leaves.push_back(newLeaf(index, along, size, phase2, leafAngle));
      s = -s;
    }
    if (twig) {
      for (const double off : {-0.62, 0.0, 0.62}) {
        const double leafAngle = (angle + off) + random_.r(-0.14, 0.14);
        const double size = off == 0 ? random_.r(1.0, 1.15) : random_.r(0.85, 1.0);
        random_.nextInt(3);
        const double phase2 = random_.r(0, 6.28);
        shape_.leaves.push_back(newLeaf(index, 1.0, size, phase2, leafAngle));
      }
    }
    for (int i = 0; i < 3; ++i) {
      const double along = random_.r(0.25, 1.0);
      const double sign = random_.nextInt(2) == 0 ? 1.0 : -1.0;
      const double fruitAngle = angle + sign * random_.r(0.5, 1.3);
      const double size = random_.r(0.6, 0.78);
      random_.nextInt(3);
      const double phase2 = random_.r(0, 6.28);
      shape_.fruits.push_back(newLeaf(index, along, size, phase2, fruitAngle));
    }
  }

  TreeShape& shape_;
  TreeRandom& random_;
  double spread_ = 0.0;
  double ratio_ = 0.0;
  double bend_ = 0.0;
  double lean_ = 0.0;
  int limbs_ = 0;
};

}  // namespace

std::int64_t TreeShape::hash(const QString& key) {
  std::uint64_t h = 0x811c9dc5ULL;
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
  for (const QString& key : keys) shapes.push_back(std::unique_ptr<TreeShape>(new TreeShape(key)));
  return shapes;
}

void TreeShape::settleYoungBones() {
  auto bones = std::make_shared<std::vector<Bone>>();
  bones->reserve(branches.size());
  for (const Branch& b : branches) bones->push_back(static_cast<const Bone&>(b));
  youngBones_ = std::move(bones);
}

TreeShape::TreeShape(const QString& key) {
  const std::int64_t seed = hash(key);
  TreeRandom random(seed);
  Grower(*this, random).start();

  // Normalise: the crown fits in about one unit of height and of width.
  double hMax = 0;
  double wMax = 0;
  for (const Branch& b : branches) {
    for (const Point p : {b.to, b.pointAt(0.5)}) {
      hMax = maxOf(hMax, p.y);
      wMax = maxOf(wMax, std::fabs(p.x));
    }
  }
  const double s = minOf(1.0 / (hMax + leafLen), 0.5 / (wMax + leafLen));
  for (Branch& b : branches) {
    b.from = b.from * s;
    b.via = b.via * s;
    b.to = b.to * s;
    b.width *= s;
    b.tipWidth *= s;
  }
  settleYoungBones();

  const int count = static_cast<int>(branches.size());
  tipChild.assign(count, -1);
  for (int i = 1; i < count; ++i) {
    for (int k = i + 1; k < count; ++k) {
      if (branches[k].parent == i && branches[k].at >= 1) {
        tipChild[i] = k;
        break;
      }
    }
  }
  stemLength_ = branches[0].chord();
  reach_.resize(count);
  for (int i = 0; i < count; ++i) reach_[i] = branches[i].chord() / leafLen;

  // Drawn for fruits as well, though only the leaves' values are used.
  std::vector<double> jitter;
  jitter.reserve(leaves.size() + fruits.size());
  for (std::size_t i = 0; i < leaves.size() + fruits.size(); ++i) jitter.push_back(random.r(0, 0.03));
  jitter.resize(leaves.size());

  TreeRandom oldAge(seed ^ kOldAgeSalt);
  growOld(oldAge);
  TreeRandom leafRandom(seed ^ kLeafSalt);
  LeafPlacement(*this, jitter, leafRandom).run();
  thinElder();

  shuffle(fruits, random);

  std::vector<int> twigs;
  for (int i = 0; i < count; ++i) {
    if (branches[i].twig) twigs.push_back(i);
  }
  shuffle(twigs, random);
  for (const int i : twigs) {
    if (!branches[i].cut) ends.push_back(i);
  }
  std::vector<int> forks;
  for (int i = 0; i < count; ++i) {
    if (branches[i].depth == 2 && !branches[i].twig) forks.push_back(i);
  }
  sortList(forks, [&](int a, int b) { return compareDoubles(branches[a].phase, branches[b].phase); });
  ends.insert(ends.end(), forks.begin(), forks.end());

  const int leafCount = static_cast<int>(leaves.size());
  regrow.resize(leafCount);
  for (int i = 0; i < leafCount; ++i) regrow[i] = i;
  shuffle(regrow, random);
  std::vector<int> position(leafCount);
  for (int p = 0; p < leafCount; ++p) position[regrow[p]] = p;
  sortList(regrow, [&](int a, int b) {
    if (leaves[a].tip != leaves[b].tip) return leaves[a].tip ? -1 : 1;
    return position[a] < position[b] ? -1 : (position[a] > position[b] ? 1 : 0);
  });

  for (int i = 0; i < 4; ++i) {
    const double x = random.r(-0.24, 0.24);
    const std::uint32_t k = random.nextInt(2);
    const double angle = k != 0 ? random.r(-0.2, 0.2) + kPi : random.r(-0.2, 0.2);
    fallen.push_back({x, angle});
  }

  std::vector<int> tipLimbs;
  std::vector<int> sideLimbs;
  for (int i = 0; i < count; ++i) {
    if (branches[i].depth != 1) continue;
    (branches[i].at >= 1 ? tipLimbs : sideLimbs).push_back(i);
  }
  nestFork = tipLimbs.empty() ? 0 : tipLimbs[static_cast<std::size_t>(seed % std::int64_t(tipLimbs.size()))];
  sortList(sideLimbs, [&](int a, int b) { return compareDoubles(branches[a].at, branches[b].at); });
  squirrelLimb = !sideLimbs.empty() ? sideLimbs.front() : (!tipLimbs.empty() ? tipLimbs.front() : 0);

  // Values the painter and the film read; fixed once construction is over.
  for (int i = 1; i < count; ++i) {
    if (!branches[i].cut) firstTwig_ = minOf(firstTwig_, branches[i].birth);
  }
  // Closer than 1.9 leaf lengths to the nest's point, 1.6 leaf lengths above
  // the fork's tip; the lift is taken off the twig's point.
  const Point fork = old[nestFork].to;
  for (const int e : ends) {
    const Point p = old[e].pointAt(0.8);
    const double dx = (p.x - 0) - fork.x;
    const double dy = (p.y - 1.6 * leafLen) - fork.y;
    if (std::sqrt(dx * dx + dy * dy) < 1.9 * leafLen) nearNest_.push_back(e);
  }
}

}  // namespace vamsu::app::tree
