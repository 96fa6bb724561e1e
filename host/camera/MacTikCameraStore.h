#pragma once

#include <optional>
#include <vector>

#include "platform/camera/FeaturePrint.h"

namespace vamsu {
class PreferenceStore;
}

namespace vamsu::host {

class PrintDistance;

// The camera pairing: the most typical feature prints of the user's
// touchpoint with a distance below which a frame counts as showing it,
// kept in the executable's standard preferences.
namespace MacTikCameraStore {

inline constexpr const char* kPairingKey = "vamsu.tikcamera.koppeling";
// Set once a camera touch has succeeded on this computer.
inline constexpr const char* kKnownKey = "vamsu.tikcamera.bekend";
inline constexpr int kVersion = 2;

struct Pairing {
  std::vector<camera::FeaturePrint> prints;  // most typical first; never empty when loaded
  float threshold = 0;
};

// Whether a camera touchpoint is known: the known flag, or a record of this
// version with at least one print (not decoded).
bool paired(const PreferenceStore& standard);
// The stored pairing; nothing for another version, a missing or mistyped
// entry, or prints that all fail to decode.
std::optional<Pairing> load(const PreferenceStore& standard);
// Replaces any earlier record: {"prints": bytes each, "drempel": the
// threshold as a double, "versie": 2}.
void save(PreferenceStore& standard, const Pairing& pairing);

// The smallest distance from `print` to any of `prints`; the largest finite
// float for none.
float minDistance(PrintDistance& prints, const camera::FeaturePrint& print,
                  const std::vector<camera::FeaturePrint>& among);
// The mean distance of each print to its nearest other; 0 below two.
float spread(PrintDistance& prints, const std::vector<camera::FeaturePrint>& among);

// A pairing made from the touchpoint's prints and the background's.
struct Made {
  std::vector<camera::FeaturePrint> kept;  // the twelve (or fewer) most typical, in order
  float spread = 0;                        // s, of the kept prints
  float background = 0;                    // b, the background's nearest distance to them
  std::optional<float> threshold;          // none: refused
};
// Keeps the prints with the lowest mean distance to their four nearest
// others (equal scores in collection order), and accepts them when at least
// eight are kept and b > 1.2 × s; the threshold is then the smaller of
// 0.85 × b and s + 0.65 × (b − s). Without background prints b = 3 × s.
Made makePairing(PrintDistance& prints, const std::vector<camera::FeaturePrint>& object,
                 const std::vector<camera::FeaturePrint>& background);
// The threshold of a set spread s against a background at b, if accepted.
std::optional<float> thresholdFor(float s, float b, std::size_t kept);

}  // namespace MacTikCameraStore
}  // namespace vamsu::host
