#pragma once

// The seeded mutation loop the fuzz targets share: JSON texts cut, flipped,
// spliced, nested deep and widened with many keys, with damage that builds
// on itself now and then. libFuzzer builds (-fsanitize=fuzzer) use their own
// mutator and do not include this.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace vamsu::fuzz {

inline constexpr const char* kPieces[] = {
    "{", "}", "[", "]", ",", ":", "\"", "\\", "\\u", "\\ud800", "null", "true", "1e400", "-0", "0.0",
    "18446744073709551616", "\xEF\xBB\xBF", "\xC3", "\xFF", "\xED\xA0\x80", "\"id\"", "\"a\":1,\"a\":2"};

// How deep and how wide a mutation makes a text at most.
struct Reach {
  std::size_t deepest = 30'000;  // lists inside each other
  std::size_t widest = 5'000;    // keys added
};

// One to six mutations of `seed`. Deep lists and many keys go in before
// `anchor` (where a key of an object may stand), when the text has one.
inline std::string mutate(const std::string& seed, std::mt19937_64& random, const std::vector<std::string>& pieces,
                          std::string_view anchor, Reach reach = {}) {
  std::string s = seed;
  const auto pick = [&](std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(random() % n); };
  const int steps = 1 + static_cast<int>(pick(6));
  for (int k = 0; k < steps; ++k) {
    switch (pick(8)) {
      case 0:  // truncate
        s.resize(pick(s.size() + 1));
        break;
      case 1:  // flip a byte
        if (!s.empty()) s[pick(s.size())] = static_cast<char>(random());
        break;
      case 2:  // insert a piece
        s.insert(pick(s.size() + 1), pieces[pick(pieces.size())]);
        break;
      case 3:  // remove a span
        if (!s.empty()) {
          const std::size_t at = pick(s.size());
          s.erase(at, pick(16) + 1);
        }
        break;
      case 4: {  // deep nesting inside a value
        const std::size_t depth = 40 + pick(reach.deepest);
        const std::size_t at = s.find(anchor);
        if (at != std::string::npos) s.insert(at, "\"n\":" + std::string(depth, '[') + std::string(depth, ']') + ",");
        break;
      }
      case 5: {  // many keys, some repeated
        std::string keys;
        const std::size_t n = 20 + pick(reach.widest);
        for (std::size_t i = 0; i < n; ++i) keys += "\"k" + std::to_string(pick(n)) + "\":" + std::to_string(i) + ",";
        const std::size_t at = s.find(anchor);
        if (at != std::string::npos) s.insert(at, keys);
        break;
      }
      case 6: {  // duplicate a span
        if (!s.empty()) {
          const std::size_t at = pick(s.size());
          s.insert(pick(s.size() + 1), s.substr(at, pick(64) + 1));
        }
        break;
      }
      default: {  // a value of the wrong kind
        static const char* const values[] = {"\"x\"", "1", "1.5", "[]", "{}", "null", "false", "-1e308"};
        const std::size_t colon = s.find(':', pick(s.size() + 1));
        if (colon != std::string::npos) s.insert(colon + 1, values[pick(std::size(values))]);
        break;
      }
    }
  }
  return s;
}

struct Target {
  const char* name;
  std::vector<std::string> pieces;  // inserted by mutations; none: kPieces
  std::vector<std::string> seeds;  // mutated often
  std::vector<std::string> heavy;  // deep, wide and huge: each read as it is, then mutated now and then
  std::string_view anchor;
  std::function<void(const std::string&)> check;
  // Inputs up to this size are mutated further.
  std::size_t kept = 200'000;
  Reach reach;
};

// Runs `rounds` mutated inputs through the target, seeded for a repeatable
// run; every check aborts on its own when an input breaks it.
inline void runTarget(const Target& target, long rounds, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::vector<std::string> pieces = target.pieces;
  if (pieces.empty()) pieces.assign(std::begin(kPieces), std::end(kPieces));
  for (const std::string& s : target.seeds) target.check(s);
  for (const std::string& s : target.heavy) target.check(s);
  std::string last = target.seeds.front();
  for (long i = 0; i < rounds; ++i) {
    // Mutations build on each other now and then, so damage accumulates;
    // the heavy seeds are taken rarely, they take long to read.
    const std::uint64_t roll = random();
    const std::string& base = !target.heavy.empty() && roll % 1000 == 0 ? target.heavy[(roll / 1000) % target.heavy.size()]
                              : roll % 4 == 0                          ? last
                                                                       : target.seeds[(roll / 4) % target.seeds.size()];
    std::string input = mutate(base, random, pieces, target.anchor, target.reach);
    target.check(input);
    if (input.size() < target.kept) last = std::move(input);
  }
  std::printf("%s: %ld mutated inputs, seed %llu: no crash, every check held\n", target.name, rounds,
              static_cast<unsigned long long>(seed));
}

// The rounds and the seed from the command line: [rounds] [seed].
inline long roundsFrom(int argc, char** argv, long fallback) { return argc > 1 ? std::atol(argv[1]) : fallback; }
inline std::uint64_t seedFrom(int argc, char** argv) {
  return argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 20240610;
}

}  // namespace vamsu::fuzz
