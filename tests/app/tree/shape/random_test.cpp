/*
 * Checks the repeatable base under the tree shapes: the hash that turns a key into a seed, the
 * random generator, the shuffle and sort, and the small number helpers. Many tests run two
 * generators from one seed side by side; if their next draws agree, both have used the same number
 * of steps. Most results are compared exactly, because one differing bit or one extra draw would
 * change what follows from it.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <stdexcept>

#include "app/data/tree/shape/TreeRandom.h"
#include "app/data/tree/shape/TreeShape.h"

namespace vamsu::app::tree {
namespace {

TEST(TreeKey, HashesKeysAsFnvCutTo31Bits) {
  struct Case {
    QString key;
    std::int64_t seed;
  } cases[] = {
      {"a", 1678518572},
      {"abc", 440920331},
      {"", 2166136261},  // no step runs: the offset basis itself, above 2^31
  };
  // For "a" the 32-bit FNV-1a hash 0xe40c292c loses its top bit, which leaves 0x640c292c, or
  // 1678518572.
  for (const auto& c : cases) EXPECT_EQ(TreeShape::hash(c.key), c.seed) << c.key.toStdString();
}

TEST(TreeKey, HashesUtf16CodeUnits) {
  // A character outside the basic plane counts as its two surrogate units.
  const QString astral = QString::fromUcs4(U"\U0001F333");
  std::uint64_t h = 0x811c9dc5;
  // The product of a 32-bit and a 25-bit number fits in 64 bits, so nothing is lost before the
  // mask. Masking at each step gives the same low bits as masking once at the end.
  for (const char16_t unit : {u'\xD83C', u'\xDF33'}) h = ((h ^ unit) * 16777619ULL) & 0x7fffffff;
  EXPECT_EQ(TreeShape::hash(astral), static_cast<std::int64_t>(h));
  EXPECT_NE(TreeShape::hash(QStringLiteral("vak-0001")), TreeShape::hash(QStringLiteral("vak-0002")));
  EXPECT_LT(TreeShape::hash(QStringLiteral("vamsu-begin")), std::int64_t(1) << 31);
}

TEST(TreeRandom, ReproducesTheKnownSequences) {
  TreeRandom doubles(440920331);
  EXPECT_EQ(doubles.nextDouble(), 0.8165532776904558);
  EXPECT_EQ(doubles.nextDouble(), 0.782614323227903);
  EXPECT_EQ(doubles.nextDouble(), 0.9964074266249553);

  TreeRandom ints(1);
  // The bound 3 covers a draw whose maximum is not a power of two.
  for (const std::uint32_t expected : {0u, 0u, 2u, 0u, 1u}) EXPECT_EQ(ints.nextInt(3), expected);
}

TEST(TreeRandom, PowersOfTwoTakeExactlyOneStep) {
  // After one step of any power-of-two draw two generators agree again.
  for (const std::uint64_t max : {2ULL, 4ULL, 1ULL << 26, 1ULL << 27, 1ULL << 32}) {
    TreeRandom a(77);
    TreeRandom b(77);
    a.nextInt(max);
    b.nextInt(2);
    // A draw over the full 32 bits shows far more of the state than a small one, so a generator
    // that is a step ahead would hardly go unnoticed.
    EXPECT_EQ(a.nextInt(1ULL << 32), b.nextInt(1ULL << 32)) << max;
  }
}

TEST(TreeRandom, RejectsMaximaOutsideTheRange) {
  TreeRandom r(5);
  // Valid maxima run from 1 to 2^32 inclusive; a maximum of 1 leaves 0 as the only result.
  EXPECT_THROW(r.nextInt(0), std::invalid_argument);
  EXPECT_THROW(r.nextInt((1ULL << 32) + 1), std::invalid_argument);
  EXPECT_NO_THROW(r.nextInt(1ULL << 32));
  EXPECT_EQ(r.nextInt(1), 0u);
}

TEST(TreeRandom, RangedDrawFormsTheSpanFirst) {
  TreeRandom a(9);
  TreeRandom b(9);
  const double u = b.nextDouble();
  // In doubles 0.9 - 0.42 is 0.48000000000000004. Multiplying by a plain 0.48 could change the
  // last bit of the result.
  EXPECT_EQ(a.r(0.42, 0.9), 0.42 + u * 0.48000000000000004);
}

TEST(TreeRandom, ShufflesFromTheEnd) {
  std::vector<int> list(6);
  std::iota(list.begin(), list.end(), 0);
  std::vector<int> expected = list;
  TreeRandom reference(123);
  // Six items take five draws, with n from 6 down to 2. p may equal n - 1, and the item then stays
  // where it is.
  for (std::size_t n = expected.size(); n > 1; --n) {
    const std::size_t p = reference.nextInt(n);
    std::swap(expected[n - 1], expected[p]);
  }
  TreeRandom r(123);
  shuffle(list, r);
  EXPECT_EQ(list, expected);
  // Both consumed the same draws.
  EXPECT_EQ(r.nextInt(1ULL << 32), reference.nextInt(1ULL << 32));
}

TEST(TreeRandom, SortsShortAndLongListsStably) {
  for (const int n : {5, 33, 34, 200}) {
    std::vector<std::pair<int, int>> list;
    // The first number runs 0, 1, 2, 0, 1, 2 and so on, which gives many ties; the second
    // remembers the original place, so ties must come out with it rising.
    for (int i = 0; i < n; ++i) list.push_back({(i * 7) % 3, i});
    sortList(list, [](const auto& a, const auto& b) { return a.first - b.first; });
    for (int i = 1; i < n; ++i) {
      const auto& p = list[i - 1];
      const auto& q = list[i];
      EXPECT_TRUE(p.first < q.first || (p.first == q.first && p.second < q.second)) << n << " at " << i;
    }
  }
}

// The result range is half open: pi itself becomes -pi, and -3pi/2 becomes pi/2.
TEST(TreeMath, TurnWrapsIntoMinusPiToPi) {
  struct Case {
    double in;
    double out;
  } cases[] = {
      {0.0, 0.0}, {kPi, -kPi}, {-kPi, -kPi}, {3 * kPi, -kPi}, {kPi / 2, kPi / 2}, {-3 * kPi / 2, kPi / 2},
  };
  for (const auto& c : cases) EXPECT_NEAR(turn(c.in), c.out, 1e-12) << c.in;
  for (double a = -20; a < 20; a += 0.37) {
    const double t = turn(a);
    EXPECT_GE(t, -kPi);
    EXPECT_LT(t, kPi);
    // The wrapped angle may differ from the input only by whole turns.
    EXPECT_NEAR(std::remainder(t - a, 2 * kPi), 0.0, 1e-12);
  }
}

TEST(TreeMath, MinMaxAndClampGiveDefinedZeros) {
  // 0.0 and -0.0 compare equal, so only the sign bit tells them apart. The result must not depend
  // on the order of the arguments.
  EXPECT_TRUE(std::signbit(minOf(0.0, -0.0)));
  EXPECT_TRUE(std::signbit(minOf(-0.0, 0.0)));
  EXPECT_FALSE(std::signbit(maxOf(0.0, -0.0)));
  EXPECT_FALSE(std::signbit(maxOf(-0.0, 0.0)));
  EXPECT_FALSE(std::signbit(clamp01(-0.0)));
  EXPECT_EQ(clampTo(2.0, -1.42, 1.42), 1.42);
  EXPECT_EQ(clampTo(-2.0, -1.42, 1.42), -1.42);
}

TEST(TreeMath, EaseOutSolvesTheBezierToTheLastBits) {
  // Reference: bisection on the curve parameter to full precision.
  auto reference = [](double t) {
    auto x = [](double s) { return 3 * 0.215 * (1 - s) * (1 - s) * s + 3 * 0.355 * (1 - s) * s * s + s * s * s; };
    double lo = 0;
    double hi = 1;
    // The halving works because x rises with s; 200 rounds are more than a double can resolve.
    for (int i = 0; i < 200; ++i) {
      const double mid = (lo + hi) / 2;
      (x(mid) < t ? lo : hi) = mid;
    }
    const double s = (lo + hi) / 2;
    return 3 * 0.61 * (1 - s) * (1 - s) * s + 3 * 1.0 * (1 - s) * s * s + s * s * s;
  };
  EXPECT_EQ(easeOut(0), 0.0);
  EXPECT_EQ(easeOut(1), 1.0);
  double previous = 0;
  for (int i = 1; i < 1000; ++i) {
    const double t = i / 1000.0;
    const double e = easeOut(t);
    EXPECT_NEAR(e, reference(t), 1e-14) << t;
    // Rounding must not make the curve step back, or a growing branch would briefly shrink.
    EXPECT_GE(e, previous) << t;
    previous = e;
  }
}

}  // namespace
}  // namespace vamsu::app::tree
