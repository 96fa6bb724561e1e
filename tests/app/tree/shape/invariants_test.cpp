/*
 * Builds each key's shape afresh and runs it through four check functions: skeleton, leaves,
 * extent and film. Each returns its problems as a list of strings, and a worker prefixes them with
 * the key and stores them in its own slot. Only after all workers have joined does the main thread
 * turn the stored texts into test failures. The skeleton and leaf checks run for every key, the
 * other two for a sample.
 */
#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "app/data/tree/shape/GrowthFilm.h"
#include "app/data/tree/shape/TreeShape.h"

// Structural promises every shape keeps, checked over a thousand made-up
// course ids and the fixed keys. Shapes are built on several threads at once;
// each check collects its problems as text so a failure names the key.
namespace vamsu::app::tree {
namespace {

using Problems = std::vector<std::string>;

// Needs a local list named problems in the calling function. It records and carries on, so later
// code still runs after a failed condition and must not rely on it. The do-while makes it one
// statement, which lets it stand after an unbraced if.
#define CHECK(cond)                                   \
  do {                                                \
    if (!(cond)) {                                    \
      std::ostringstream m;                           \
      m << #cond << " (line " << __LINE__ << ")";     \
      problems.push_back(m.str());                    \
    }                                                 \
  } while (0)

// mt19937 gives the same numbers on every platform, while the standard distributions may not,
// hence the plain remainder. Lengths run from 1 to 36, and short ids may repeat.
QStringList courseIds() {
  // Deterministic ids of many forms: uuid-like, short, with non-ASCII units.
  std::mt19937 random(20240611);
  const QString alphabet = QStringLiteral("abcdef0123456789-xyzéü木森");
  QStringList ids;
  for (int i = 0; i < 1000; ++i) {
    const int length = 1 + static_cast<int>(random() % 36);
    QString id;
    for (int j = 0; j < length; ++j) id += alphabet[static_cast<int>(random() % alphabet.size())];
    ids << id;
  }
  return ids;
}

// Scans all branches and adds each comparison as 0 or 1.
int childCount(const TreeShape& s, int i) {
  int n = 0;
  for (const Branch& b : s.branches) n += b.parent == i;
  return n;
}

Problems checkSkeleton(const TreeShape& s) {
  Problems problems;
  const int n = static_cast<int>(s.branches.size());
  CHECK(s.limbCount == 4 || s.limbCount == 5);
  std::vector<int> tipLimbs;
  std::vector<int> sideLimbs;
  for (int i = 0; i < n; ++i) {
    const Branch& b = s.branches[i];
    CHECK(b.depth >= 0 && b.depth <= 3);
    CHECK(b.twig == (b.depth == 3));
    // Parents come before their children, so one forward pass can rely on a parent being done.
    // Branch 0 is the trunk and is exempt.
    CHECK(i == 0 || b.parent < i);
    // A limb with at of 1 or more starts at the trunk's tip, the others along its side; the later
    // counts rest on this split.
    if (b.depth == 1) (b.at >= 1 ? tipLimbs : sideLimbs).push_back(i);
    if (b.depth == 1 || b.depth == 2) CHECK(childCount(s, i) == 2 || childCount(s, i) == 3);
    if (b.depth == 3) CHECK(childCount(s, i) == 0);
    // The tolerance covers only the rounding of the sum: growth of a branch must be over by 1.
    CHECK(b.span > 0 && b.birth >= 0 && b.birth + b.span <= 1 + 1e-12);
    // tipChild: the lowest child that starts at the parent's tip.
    int expected = -1;
    // The i > 0 condition leaves the trunk at -1, although two limbs do start at its tip. Starting
    // at i + 1 is enough because children come later than their parent.
    for (int k = i + 1; k < n && i > 0; ++k) {
      if (s.branches[k].parent == i && s.branches[k].at >= 1) {
        expected = k;
        break;
      }
    }
    CHECK(s.tipChild[i] == expected);
    if (b.cut) CHECK(b.depth >= 2);
  }
  CHECK(childCount(s, 0) == s.limbCount);
  CHECK(s.tipChild[0] == -1);
  CHECK(tipLimbs.size() == 2);
  CHECK(std::find(tipLimbs.begin(), tipLimbs.end(), s.nestFork) != tipLimbs.end());
  if (!sideLimbs.empty()) {
    const auto lowest = std::min_element(sideLimbs.begin(), sideLimbs.end(),
                                         [&](int a, int b) { return s.branches[a].at < s.branches[b].at; });
    CHECK(s.squirrelLimb == *lowest);
  }
  // Form 2 has leaves scaled by 0.86: 0.064 * 0.86 = 0.05504 and 0.078 * 0.86 = 0.06708.
  if (s.leafForm == 2) {
    CHECK(s.leafLen >= 0.05504 && s.leafLen < 0.06708);
  } else {
    CHECK(s.leafLen >= 0.064 && s.leafLen < 0.078);
  }
  CHECK(s.fruits.size() == 3 * (s.branches.size() - 1));
  CHECK(s.fallen.size() == 4);
  for (const Point p : s.fallen) CHECK(p.x >= -0.24 && p.x < 0.24);

  // ends: the uncut twigs, then the depth-2 branches sorted by phase.
  std::multiset<int> twigs;
  for (int i = 0; i < n; ++i) {
    if (s.branches[i].twig && !s.branches[i].cut) twigs.insert(i);
  }
  CHECK(s.ends.size() >= twigs.size());
  // The multiset ignores the order of the twigs but not duplicates. min keeps the range inside
  // ends even when the size check above has failed.
  CHECK(std::multiset<int>(s.ends.begin(), s.ends.begin() + std::min(s.ends.size(), twigs.size())) == twigs);
  // Writing i + 1 < size avoids subtracting from an unsigned size, which would wrap on an empty
  // list.
  for (std::size_t i = twigs.size(); i + 1 < s.ends.size(); ++i) {
    CHECK(s.branches[s.ends[i]].phase <= s.branches[s.ends[i + 1]].phase);
  }

  // Old age: knots on the trunk and up to two side limbs, a second stub on a
  // side limb, a clamped aged direction.
  CHECK(s.old.size() == s.branches.size() && s.turns.size() == s.branches.size());
  CHECK(s.knots.size() == 2 + std::min<std::size_t>(2, sideLimbs.size()));
  CHECK(s.stubs.size() == (sideLimbs.empty() ? 1u : 2u));
  CHECK(s.roots.size() == 3 && s.crawl.size() == 2);
  for (int i = 0; i < n; ++i) {
    // The aged direction stays within 1.42 radians of straight up. A bone whose chord is 0 has no
    // direction and is let through.
    CHECK(std::fabs(turn(s.old[i].dir() - kPi / 2)) <= 1.42 + 1e-9 || s.old[i].chord() == 0);
    CHECK(s.turns[i] >= -kPi && s.turns[i] < kPi);
  }
  return problems;
}

Problems checkLeaves(const TreeShape& s) {
  Problems problems;
  const int n = static_cast<int>(s.branches.size());
  std::vector<int> tipLeaves(n, 0);
  int firsts = 0;
  for (std::size_t i = 0; i < s.leaves.size(); ++i) {
    const Leaf& l = s.leaves[i];
    CHECK(!s.branches[l.branch].cut);
    CHECK(l.birth >= 0 && l.birth <= 1);
    CHECK(l.light >= 0 && l.light <= 1);
    // Leaves are stored by rising light, equal values allowed, which is why the last one can be
    // checked for 1.0 further down.
    if (i > 0) CHECK(s.leaves[i - 1].light <= l.light);
    if (l.tip) ++tipLeaves[l.branch];
    if (l.first) {
      ++firsts;
      CHECK(l.birth == 0.055);
      CHECK(s.branches[l.branch].depth == 1 && s.branches[l.branch].at >= 1);
      // The comparison is exact, so the sum is written out instead of a rounded literal. The first
      // leaf, at 0.055, is born before the limb that carries it.
      CHECK(s.branches[l.branch].birth == 0.1 + 0.06);
    }
  }
  CHECK(firsts == 1);
  if (s.leaves.size() > 1) CHECK(s.leaves.back().light == 1.0);
  for (int i = 1; i < n; ++i) {
    if (s.branches[i].depth == 1) CHECK(tipLeaves[i] == 1);  // every limb carries a tip leaf
    const int parent = s.branches[i].parent;
    // This does not clash with the tip leaf of each limb, because the trunk's tipChild is -1 and
    // so no limb counts as a continuation of it.
    if (s.tipChild[parent] == i) CHECK(tipLeaves[i] == 0);  // a continuation has none
  }
  for (const auto& [limb, birth] : s.earlyLimbs) {
    CHECK(s.branches[limb].depth == 1 && s.branches[limb].at < 1);
    CHECK(s.branches[limb].birth == birth);
  }

  // Once sorted, regrow must read 0, 1, 2 and so on up to the leaf count, which proves that it
  // names each leaf exactly once.
  std::vector<int> sorted = s.regrow;
  std::sort(sorted.begin(), sorted.end());
  for (std::size_t i = 0; i < sorted.size(); ++i) CHECK(sorted[i] == static_cast<int>(i));
  CHECK(sorted.size() == s.leaves.size());
  // Tip leaves must form the front of regrow: after the first other leaf no tip may follow.
  bool seenOther = false;
  for (const int i : s.regrow) {
    if (!s.leaves[i].tip) seenOther = true;
    if (s.leaves[i].tip) CHECK(!seenOther);
  }

  for (std::size_t i = 0; i < s.elder.size(); ++i) {
    const Leaf& l = s.elder[i];
    CHECK(!s.branches[l.branch].cut);
    CHECK(l.light == 0.0 || l.light == 0.4 || l.light == 0.6);
    CHECK(l.birth >= 0 && l.birth <= (l.light == 0.4 ? 0.9 : 0.88));
    CHECK(!l.tip && !l.first && !l.fades && l.tilt == 0);
    if (i > 0) {
      const Leaf& p = s.elder[i - 1];
      // Elder leaves are ordered by light, then birth, then phase; a later key counts only when
      // the earlier ones are equal.
      CHECK(p.light < l.light || (p.light == l.light && (p.birth < l.birth || (p.birth == l.birth && p.phase <= l.phase))));
    }
  }
  return problems;
}

Problems checkExtent(const TreeShape& s, std::mt19937& random) {
  Problems problems;
  std::uniform_real_distribution<double> unit(0, 1);
  for (int i = 0; i < 6; ++i) {
    const double g = unit(random);
    // Even rounds take age 0, where the fill has firm bounds of 1 and 4; odd rounds take a random
    // age, where it only has to be finite and positive.
    const double age = i % 2 ? unit(random) : 0.0;
    const Extent e = s.extentAt(g, age);
    CHECK(e.halfWidth >= 0.02 && e.halfWidth <= 0.5);
    CHECK(e.height >= 0.02 && e.height <= 1);
    const double fill = s.fillAt(g, age);
    if (age == 0) {
      CHECK(fill >= 1 && fill <= 4);
    } else {
      CHECK(std::isfinite(fill) && fill > 0);
    }
  }
  // Over the table growths the magnified height never shrinks.
  const std::vector<double>& fills = s.fills();
  double H = 0;
  double previous = 0;
  for (int i = 0; i <= 40; ++i) {
    const double share = i / 40.0;
    // The table's growths are squared shares, so entry 20 stands for 0.5 * 0.5 = 0.25 and small
    // growths are sampled more densely. H keeps the greatest height so far, because a single
    // measure may dip.
    H = std::max(H, s.measure(share * share).height);
    CHECK(fills[i] >= 1 && fills[i] <= 4);
    CHECK(fills[i] * H >= previous * (1 - 1e-12));
    previous = fills[i] * H;
  }
  return problems;
}

Problems checkFilm(const TreeShape& s, double g, double age) {
  Problems problems;
  const auto plan = s.lifeAt(g, age);
  const Life last = plan->at(1.0);
  CHECK(last.g() == g && last.age() == age);
  CHECK(plan->at(0.0).g() == 0);
  CHECK(plan->camera.size() == 241);
  CHECK(plan->leafStart.size() == s.leaves.size() && plan->elderStart.size() == s.elder.size());
  // The screen height (log) never falls; the zoom falls by at most 2.4 per
  // film second.
  const double step = plan->duration * 2.4 / 240;
  double previous = -1e300;
  for (int k = 0; k <= 240; ++k) {
    const Life life(*plan, plan->duration * k / 240);
    const Measure m = s.measure(life.g(), life.age(), true, g);
    // The camera holds logarithms, so adding the log of the top height gives the log of their
    // product, the height on screen.
    const double screen = plan->camera[k] + std::log(plan->topOf(life, m.height));
    CHECK(screen >= previous - 1e-12);
    previous = screen;
    if (k > 0) CHECK(plan->camera[k - 1] - plan->camera[k] <= step + 1e-12);
  }
  const double steady = zoom(s, g, 1, age);
  CHECK(std::fabs(last.zoom(s, 1) - steady) <= 1e-12 * steady);
  return problems;
}

TEST(ShapeInvariants, HoldForFixedKeysAndAThousandCourseIds) {
  QStringList keys{QStringLiteral("a"), QStringLiteral("abc"), QString(), QStringLiteral("vamsu-begin"),
                   QStringLiteral("tafelboom")};
  keys << courseIds();

  // hardware_concurrency may return 0 when the count is unknown; the lower bound of 2 covers that.
  const unsigned workers = std::max(2u, std::min(8u, std::thread::hardware_concurrency()));
  // Each worker writes only to its own slot and the vector is never resized while they run, so no
  // lock is needed.
  std::vector<Problems> found(workers);
  std::vector<std::thread> threads;
  for (unsigned w = 0; w < workers; ++w) {
    // w is captured by value because the loop goes on changing it; the rest is captured by
    // reference and outlives the threads, which are joined below.
    threads.emplace_back([&, w] {
      // The seed and the keys of a worker both depend on the worker count, so the random growths
      // and ages for a key can differ between machines.
      std::mt19937 random(w);
      std::uniform_real_distribution<double> unit(0, 1);
      for (int i = static_cast<int>(w); i < keys.size(); i += static_cast<int>(workers)) {
        const auto shapes = TreeShape::buildAll({keys[i]});
        const TreeShape& s = *shapes.front();
        Problems p = checkSkeleton(s);
        for (auto& q : checkLeaves(s)) p.push_back(q);
        // The heavier measures on every seventh key and on all fixed keys.
        if (i < 5 || i % 7 == 0) {
          for (auto& q : checkExtent(s, random)) p.push_back(q);
          const double g = i < 5 ? 1.0 : unit(random);
          const double age = i % 2 ? unit(random) : 0.0;
          for (auto& q : checkFilm(s, g, age)) p.push_back(q);
        }
        for (const auto& q : p) found[w].push_back("key \"" + keys[i].toStdString() + "\": " + q);
      }
    });
  }
  for (auto& t : threads) t.join();
  std::size_t total = 0;
  for (const auto& list : found) {
    for (const auto& problem : list) {
      // Every problem is counted, but only the first 40 are printed, so that one broken rule does
      // not flood the log.
      if (total++ < 40) ADD_FAILURE() << problem;
    }
  }
  EXPECT_EQ(total, 0u);
}

}  // namespace
}  // namespace vamsu::app::tree
