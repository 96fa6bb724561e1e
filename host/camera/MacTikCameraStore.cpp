/*
 * Builds, stores and reloads the set of feature prints that stands for a touchpoint, with the
 * distance that separates it from the background. A new pairing ranks the collected prints by how
 * close they lie to each other, keeps the best and derives a threshold from them. Loading checks
 * the record's version and types first and decodes the prints afterwards.
 */
#include "host/camera/MacTikCameraStore.h"

#include <QString>

#include <algorithm>
#include <limits>
#include <numeric>

#include "host/camera/TikRecognition.h"
#include "platform/prefs/PreferenceStore.h"

namespace vamsu::host::MacTikCameraStore {
namespace {

constexpr float kFar = std::numeric_limits<float>::max();
constexpr std::size_t kKept = 12;
constexpr std::size_t kLeastKept = 8;
constexpr std::size_t kNeighbours = 4;

// The stored record's prints when it is one of this version: a list of
// bytes only.
std::optional<std::vector<QByteArray>> storedPrints(const PrefMap& record) {
  const auto version = record.find("versie");
  if (version == record.end() || !version->second.is<std::int64_t>() ||
      *version->second.get<std::int64_t>() != kVersion) {
    return std::nullopt;
  }
  const auto prints = record.find("prints");
  if (prints == record.end() || !prints->second.is<PrefList>()) return std::nullopt;
  std::vector<QByteArray> bytes;
  for (const PrefValue& entry : *prints->second.get<PrefList>()) {
    // One entry of another type rejects the whole list, while a print that merely fails to decode
    // is dropped singly in load.
    if (!entry.is<QByteArray>()) return std::nullopt;
    bytes.push_back(*entry.get<QByteArray>());
  }
  return bytes;
}

}  // namespace

// The known flag is enough by itself, so this can be true while load returns nothing.
bool paired(const PreferenceStore& standard) {
  if (standard.boolValue(kKnownKey).value_or(false)) return true;
  const auto record = standard.mapValue(kPairingKey);
  if (!record) return false;
  const auto prints = storedPrints(*record);
  return prints && !prints->empty();
}

std::optional<Pairing> load(const PreferenceStore& standard) {
  const auto record = standard.mapValue(kPairingKey);
  if (!record) return std::nullopt;
  const auto prints = storedPrints(*record);
  const auto threshold = record->find("drempel");
  if (!prints || threshold == record->end() || !threshold->second.is<double>()) return std::nullopt;
  Pairing pairing;
  for (const QByteArray& bytes : *prints) {
    if (auto print = camera::FeaturePrint::decode(bytes)) pairing.prints.push_back(std::move(*print));
  }
  if (pairing.prints.empty()) return std::nullopt;
  pairing.threshold = static_cast<float>(*threshold->second.get<double>());
  return pairing;
}

void save(PreferenceStore& standard, const Pairing& pairing) {
  PrefList prints;
  for (const camera::FeaturePrint& print : pairing.prints) prints.emplace_back(print.encode());
  // The threshold is widened to a double because load accepts no other type for it.
  standard.set(kPairingKey, PrefValue(PrefMap{{"prints", PrefValue(std::move(prints))},
                                               {"drempel", PrefValue(static_cast<double>(pairing.threshold))},
                                               {"versie", PrefValue(kVersion)}}));
}

float minDistance(PrintDistance& prints, const camera::FeaturePrint& print,
                  const std::vector<camera::FeaturePrint>& among) {
  // With nothing to compare, kFar remains, which is below no ordinary threshold.
  float nearest = kFar;
  for (const camera::FeaturePrint& other : among) nearest = std::min(nearest, prints.distance(print, other));
  return nearest;
}

float spread(PrintDistance& prints, const std::vector<camera::FeaturePrint>& among) {
  const std::size_t n = among.size();
  if (n < 2) return 0;
  float sum = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // With distances 2, 4 and 3 between prints 1-2, 1-3 and 2-3, the nearest are 2, 2 and 3, and
    // the spread is about 2.33.
    float nearest = kFar;
    for (std::size_t j = 0; j < n; ++j) {
      if (j != i) nearest = std::min(nearest, prints.distance(among[i], among[j]));
    }
    sum += nearest;
  }
  return sum / static_cast<float>(n);
}

std::optional<float> thresholdFor(float s, float b, std::size_t kept) {
  // Written as a negation so that a b that is not a number is refused too, as are s and b both 0.
  if (kept < kLeastKept || !(b > 1.2f * s)) return std::nullopt;
  // For s = 10 and b = 20 the candidates are 17 and 16.5, giving 16.5; for b = 13 they are 11.05
  // and 11.95, giving 11.05. The first is the smaller one while b is below 1.75 x s. With a
  // positive s the result lies between s and b.
  return std::min(0.85f * b, s + 0.65f * (b - s));
}

Made makePairing(PrintDistance& prints, const std::vector<camera::FeaturePrint>& object,
                 const std::vector<camera::FeaturePrint>& background) {
  const std::size_t n = object.size();
  // How typical each print is: its mean distance to its nearest others.
  std::vector<float> score(n, 0.0f);
  // Three prints have only two others each, so two are counted. The test for n > 0 keeps the
  // unsigned n - 1 from wrapping.
  const std::size_t counted = n > 0 ? std::min(kNeighbours, n - 1) : 0;
  for (std::size_t i = 0; i < n && counted > 0; ++i) {
    std::vector<float> distances;
    for (std::size_t j = 0; j < n; ++j) {
      if (j != i) distances.push_back(prints.distance(object[i], object[j]));
    }
    std::sort(distances.begin(), distances.end());
    float sum = 0;
    for (std::size_t k = 0; k < counted; ++k) sum += distances[k];
    score[i] = sum / static_cast<float>(counted);
  }
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  // Sorts indices rather than prints, and stably, so equal scores stay in collection order.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return score[a] < score[b]; });

  Made made;
  for (std::size_t i = 0; i < std::min(kKept, n); ++i) made.kept.push_back(object[order[i]]);
  // Measured among the kept prints only, since those are the ones later frames are compared with.
  made.spread = spread(prints, made.kept);
  if (background.empty()) {
    // Here b always passes the 1.2 x s test when s is positive, and the threshold becomes 2.3 x s.
    made.background = 3.0f * made.spread;
  } else {
    made.background = kFar;
    for (const camera::FeaturePrint& p : background) {
      // The single closest background print decides b, so one that resembles the touchpoint can
      // refuse the pairing.
      made.background = std::min(made.background, minDistance(prints, p, made.kept));
    }
  }
  made.threshold = thresholdFor(made.spread, made.background, made.kept.size());
  return made;
}

}  // namespace vamsu::host::MacTikCameraStore
