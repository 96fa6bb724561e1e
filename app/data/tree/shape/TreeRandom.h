#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "app/data/tree/shape/TreeMath.h"

namespace vamsu::app::tree {

// The pseudo-random sequence a tree is grown from: Marsaglia's
// multiply-with-carry on one 64-bit word, seeded through Thomas Wang's 64-bit
// integer mix. Every draw of a shape comes from here, so the sequence must be
// reproduced exactly: one changed or missing draw changes the whole tree.
class TreeRandom {
 public:
  explicit TreeRandom(std::int64_t seed);

  // A value in 0..max−1 for 1 ≤ max ≤ 2^32 (anything else throws
  // std::invalid_argument). Powers of two take one step; other maxima reject
  // draws from the incomplete last block and draw again.
  std::uint32_t nextInt(std::uint64_t max);
  // (a·2^27 + b) / 2^53 from a 26-bit and a 27-bit draw: exact, in [0, 1).
  double nextDouble();
  bool nextBool() { return nextInt(2) == 0; }
  // lo + nextDouble() × (hi − lo), with hi − lo formed first.
  double r(double lo, double hi) {
    const double span = hi - lo;
    return lo + nextDouble() * span;
  }

 private:
  void advance() { state_ = 0xffffda61ULL * (state_ & 0xffffffffULL) + (state_ >> 32); }

  std::uint64_t state_ = 0;
};

// Fisher–Yates from the end: one draw per position down to 2.
template <class T>
void shuffle(std::vector<T>& list, TreeRandom& random) {
  std::size_t n = list.size();
  while (n > 1) {
    const std::size_t p = random.nextInt(n);
    n -= 1;
    std::swap(list[n], list[p]);
  }
}

// Sorts with a three-way comparison. Up to 33 elements: a stable insertion
// sort (an element moves left past every element that compares greater).
// Longer lists are only ever sorted with comparisons that order distinct
// elements strictly, so any correct sort gives the same order; a stable merge
// sort is used.
template <class T, class Compare>
void sortList(std::vector<T>& a, Compare compare) {
  if (a.size() <= 33) {
    for (std::size_t i = 1; i < a.size(); ++i) {
      T x = std::move(a[i]);
      std::size_t j = i;
      while (j > 0 && compare(a[j - 1], x) > 0) {
        a[j] = std::move(a[j - 1]);
        --j;
      }
      a[j] = std::move(x);
    }
    return;
  }
  std::stable_sort(a.begin(), a.end(), [&](const T& x, const T& y) { return compare(x, y) < 0; });
}

}  // namespace vamsu::app::tree
