#pragma once

#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/camera/Orientation.h"

namespace vamsu::camera {

// What a picture looks like, to tell the same card in two frames from
// another card or an empty background: its ORB features (corners with a
// binary descriptor each), found in the centre half of a frame.
struct FeaturePrint {
  static constexpr int kDescriptorBytes = 32;

  std::vector<float> points;               // x, y of each feature, in pixels of the print
  std::vector<std::uint8_t> descriptors;   // kDescriptorBytes per feature

  std::size_t size() const { return points.size() / 2; }
  bool operator==(const FeaturePrint&) const = default;

  // Versioned bytes, for the stored pairing; a print of another version, or
  // bytes that are not a print, decode to nothing.
  QByteArray encode() const;
  static std::optional<FeaturePrint> decode(const QByteArray& bytes);
};

// The print of the centre half of a frame (the middle 50 % across and
// down) turned to `orientation`. None when the frame is empty.
std::optional<FeaturePrint> featurePrint(const QImage& frame, Orientation orientation);

// The same features as a picture turned to `orientation` shows them: ORB's
// corners and descriptors turn with the picture, so only the points move (a
// quarter turn about the origin). Distances do not change, because one
// perspective transform still takes one print to the other.
FeaturePrint turned(const FeaturePrint& up, Orientation orientation);

// How unlike two prints are, 0 for identical and 1 for nothing in common.
//
// Features are paired by nearest descriptor with Lowe's ratio test, and the
// pairs that one perspective transform from one print to the other explains
// (RANSAC) are the inliers: the number of features the two pictures show of
// one flat thing. The distance is 1 − inliers / c, where c is the smaller
// print's number of features, at most kFullMatch: kFullMatch inliers already
// prove the same card, so more do not count. Two prints that both hold fewer
// than kFewFeatures features (a plain wall, a covered lens) cannot be
// matched; they are as unlike as their numbers of features differ, over
// kFullMatch, and such a print is wholly unlike one with structure.
float printDistance(const FeaturePrint& a, const FeaturePrint& b);
// The inliers of the two prints: features paired that one perspective
// transform explains.
int printInliers(const FeaturePrint& a, const FeaturePrint& b);

inline constexpr int kFullMatch = 50;
inline constexpr int kFewFeatures = 12;

}  // namespace vamsu::camera
