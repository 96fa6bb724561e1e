/*
 * Keeps the whole sequence in one 64-bit word: the constructor mixes the seed into it and runs
 * four steps unused, and each draw advances it before reading the low 32 bits.
 */
#include "app/data/tree/shape/TreeRandom.h"

#include <stdexcept>

namespace vamsu::app::tree {

TreeRandom::TreeRandom(std::int64_t seed) {
  // All steps modulo 2^64 on the two's-complement bits of the seed.
  std::uint64_t n = static_cast<std::uint64_t>(seed);
  n = (~n) + (n << 21);
  n = n ^ (n >> 24);
  n = n * 265;
  n = n ^ (n >> 14);
  n = n * 21;
  n = n ^ (n >> 28);
  n = n + (n << 31);
  // A zero state would stay zero through every advance().
  if (n == 0) n = 0x5a17;
  state_ = n;
  for (int i = 0; i < 4; ++i) advance();
}

std::uint32_t TreeRandom::nextInt(std::uint64_t max) {
  constexpr std::uint64_t pow32 = 1ULL << 32;
  if (max == 0 || max > pow32) throw std::invalid_argument("nextInt: max must lie in 1..2^32");
  if ((max & (~max + 1)) == max) {
    advance();
    return static_cast<std::uint32_t>((state_ & 0xffffffffULL) & (max - 1));
  }
  std::uint64_t r = 0;
  std::uint64_t v = 0;
  // For max 3 only the draw 4294967295 is rejected, since 2^32 is 3 · 1431655765 + 1.
  do {
    advance();
    r = state_ & 0xffffffffULL;
    v = r % max;
  } while (r - v + max > pow32);
  return static_cast<std::uint32_t>(v);
}

double TreeRandom::nextDouble() {
  const double a = nextInt(1ULL << 26);
  const double b = nextInt(1ULL << 27);
  return (a * 134217728.0 + b) / 9007199254740992.0;
}

}  // namespace vamsu::app::tree
