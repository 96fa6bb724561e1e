#pragma once

#include <QImage>

#include <cmath>
#include <functional>
#include <optional>

#include "host/camera/TikRecognition.h"

namespace vamsu::host::testing {

// A print that stands for one number (and a tag telling prints apart): its
// distance to another is how far their numbers lie apart.
inline camera::FeaturePrint scalarPrint(float value, float tag = 0) {
  return camera::FeaturePrint{{value, tag}, std::vector<std::uint8_t>(camera::FeaturePrint::kDescriptorBytes, 1)};
}

// A recognition the test scripts: each frame's pixel (0, 0) says what it
// shows, through the functions below; distances are those of scalar prints.
class FakeRecognition final : public TikRecognition {
 public:
  std::function<std::optional<camera::FeaturePrint>(const QImage&, camera::Orientation)> print =
      [](const QImage&, camera::Orientation) { return std::optional<camera::FeaturePrint>(); };
  std::function<TikTekst::Seen(const QImage&, std::optional<camera::Orientation>)> letters =
      [](const QImage&, std::optional<camera::Orientation>) { return TikTekst::Seen{}; };
  int looks = 0;
  int prints = 0;

  std::optional<camera::FeaturePrint> featurePrint(const QImage& frame, camera::Orientation way) override {
    ++prints;
    return print(frame, way);
  }
  float distance(const camera::FeaturePrint& from, const camera::FeaturePrint& to) override {
    return std::abs(from.points.at(0) - to.points.at(0));
  }
  TikTekst::Seen look(const QImage& frame, std::optional<camera::Orientation> only) override {
    ++looks;
    return letters(frame, only);
  }
};

}  // namespace vamsu::host::testing
