/*
 * Checks the feature prints taken from generated pictures of a card: their byte format, the
 * distance between two of them, and what turning does to them. printOf() makes each print from a
 * Shot, whose seed, pose and blur decide how far two pictures of one scene differ. The distances
 * are then held against the object floor of TikCameraLoop, so a change to the print or to the
 * scale of the distance shows up here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "host/camera/TikCameraLoop.h"
#include "platform/camera/FeaturePrint.h"
#include "tests/support/TouchpointFrames.h"

namespace vamsu::camera {
namespace {

using testing::Shot;
using testing::touchpointFrame;

FeaturePrint printOf(const Shot& shot) {
  auto print = featurePrint(touchpointFrame(shot), Orientation::up);
  EXPECT_TRUE(print.has_value());
  // Falls back to an empty print, so a failed extraction is reported by the check above and does
  // not crash the test.
  return print.value_or(FeaturePrint{});
}

TEST(FeaturePrint, BytesRoundTripAndRefuseWhatIsNotAPrintOfThisVersion) {
  const FeaturePrint print = printOf(Shot{.tilt = 10, .noise = 3});
  ASSERT_GT(print.size(), 100u);
  const QByteArray bytes = print.encode();
  EXPECT_EQ(FeaturePrint::decode(bytes), print);
  EXPECT_EQ(FeaturePrint::decode(FeaturePrint{}.encode()), FeaturePrint{});

  QByteArray otherVersion = bytes;
  // Byte 4 carries the version, so only that differs from a valid print.
  otherVersion[4] = 2;
  QByteArray notFinite = bytes;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Replaces four bytes with four, so the length stays right and only the NaN can cause the
  // refusal.
  notFinite.replace(9, 4, QByteArray(reinterpret_cast<const char*>(&nan), 4));
  // The rest are one byte short, one byte long, a bare beginning and nothing at all: decode() has
  // to account for each byte, not just for enough of them.
  for (const QByteArray& broken : {otherVersion, bytes.left(bytes.size() - 1), bytes + "x", notFinite,
                                   QByteArray("TPRT"), QByteArray()}) {
    EXPECT_FALSE(FeaturePrint::decode(broken).has_value()) << broken.left(16).toHex().toStdString();
  }
}

TEST(FeaturePrint, DistanceRunsFromZeroForTheSamePrintToOneForNothingInCommon) {
  const FeaturePrint card = printOf(Shot{.tilt = 10, .noise = 3});
  const FeaturePrint wall = printOf(Shot{.card = false, .noise = 3});
  EXPECT_EQ(printDistance(card, card), 0.0f);
  EXPECT_EQ(printDistance(wall, wall), 0.0f);
  // Few features must not be mistaken for a likeness: the wall is at 0 from itself, yet at 1 from
  // the card in both directions.
  EXPECT_LT(wall.size(), std::size_t(kFewFeatures)) << "a plain wall has next to no corners";
  EXPECT_EQ(printDistance(card, wall), 1.0f);
  EXPECT_EQ(printDistance(wall, card), 1.0f);
  // A print whose descriptors do not fit its points cannot be compared.
  FeaturePrint broken = card;
  broken.descriptors.pop_back();
  EXPECT_EQ(printDistance(broken, card), std::numeric_limits<float>::max());
}

// The one absolute figure of the pairing, the floor of 0.15 under which a
// print counts as the background, holds on this scale: empty frames of one
// scene lie within it of each other, frames with the card far outside.
TEST(FeaturePrint, TheBackgroundFloorSeparatesEmptyFramesFromFramesWithTheCard) {
  const float floor = host::TikCameraLoop::kObjectFloor;
  for (bool busy : {false, true}) {
    std::vector<FeaturePrint> empty, held, other;
    for (quint32 seed = 1; seed <= 4; ++seed) {
      empty.push_back(printOf(Shot{.card = false, .busy = busy, .blur = 0.8, .noise = 3, .seed = seed}));
    }
    // These seeds differ from the 1 to 4 of the empty frames, so no shared noise can bring a card
    // closer to the background.
    const Shot shots[] = {
        {.busy = busy, .tilt = 40, .blur = 0.8, .noise = 3, .seed = 11},
        {.busy = busy, .width = 0.5, .tilt = 33, .offset = {8, -6}, .blur = 1.2, .noise = 4, .seed = 12},
        {.busy = busy, .width = 0.6, .tilt = -5, .offset = {-12, 6}, .blur = 0.6, .noise = 3, .seed = 13},
    };
    for (Shot shot : shots) {
      held.push_back(printOf(shot));
      // Keeps the pose and swaps light and dark, which serves as the other card.
      shot.lightOnDark = false;
      other.push_back(printOf(shot));
    }
    // The largest distances start at 0 and the smallest at 1, the top of the scale, so each ends
    // at the worst case found.
    float emptyToEmpty = 0, cardToEmpty = 1, cardToCard = 0, otherToCard = 1;
    for (const auto& a : empty) {
      // Also compares each print with itself, which adds a 0 and cannot raise the maximum.
      for (const auto& b : empty) emptyToEmpty = std::max(emptyToEmpty, printDistance(a, b));
      for (const auto& c : held) cardToEmpty = std::min(cardToEmpty, printDistance(c, a));
    }
    for (std::size_t i = 0; i < held.size(); ++i) {
      for (std::size_t j = 0; j < held.size(); ++j) {
        cardToCard = std::max(cardToCard, printDistance(held[i], held[j]));
        // Another card in the same pose shares its outline; in another pose, nothing.
        if (i != j) otherToCard = std::min(otherToCard, printDistance(other[i], held[j]));
      }
    }
    // With the floor at 0.15 empty frames must stay within 0.075 and cards beyond 0.45, which
    // leaves room on both sides of it.
    EXPECT_LE(emptyToEmpty, floor / 2) << "busy " << busy;
    EXPECT_GE(cardToEmpty, 3 * floor) << "busy " << busy;
    // The same card in other shots stays near, another card does not.
    EXPECT_LE(cardToCard, floor) << "busy " << busy;
    EXPECT_GE(otherToCard, 3 * floor) << "busy " << busy;
  }
}

TEST(FeaturePrint, ATurnedPrintKeepsItsDistances) {
  const FeaturePrint card = printOf(Shot{.tilt = 40, .noise = 3, .seed = 1});
  const FeaturePrint again = printOf(Shot{.width = 0.5, .tilt = 35, .noise = 3, .seed = 2});
  const FeaturePrint wall = printOf(Shot{.card = false, .busy = true, .noise = 3});
  for (Orientation way : kOrientations) {
    const FeaturePrint t = turned(card, way);
    // Turning leaves the descriptors alone, and the distances must come out exactly equal, not
    // merely close. A stored print can thus be compared whichever way the card was held.
    EXPECT_EQ(t.descriptors, card.descriptors);
    EXPECT_EQ(printDistance(t, again), printDistance(card, again));
    EXPECT_EQ(printDistance(t, wall), printDistance(card, wall));
  }
  // A right turn and then a left one must restore the print exactly, with no rounding left behind.
  EXPECT_EQ(turned(turned(card, Orientation::right), Orientation::left), card);
}

}  // namespace
}  // namespace vamsu::camera
