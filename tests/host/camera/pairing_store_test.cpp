/*
 * Checks how a pairing is computed from collected prints and how it is kept in the preferences.
 * makePairing() picks the most typical prints, measures their spread and their distance to the
 * background, and derives the threshold from both; save(), load() and paired() then work on one
 * record. FakeRecognition measures scalar prints by the difference of their numbers, so the
 * expected values can be worked out by hand.
 */
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "host/camera/MacTikCameraStore.h"
#include "platform/prefs/PreferenceStore.h"
#include "tests/host/camera/FakeRecognition.h"

namespace vamsu::host {
namespace {

using camera::FeaturePrint;
using testing::scalarPrint;
namespace Store = MacTikCameraStore;

TEST(CameraPairing, ThresholdLiesBetweenTheSpreadAndTheBackground) {
  // The threshold lies 0.65 of the way from spread to background: 0.2 + 0.65 × 0.3 = 0.395.
  EXPECT_FLOAT_EQ(Store::thresholdFor(0.2f, 0.5f, 12).value(), 0.395f);
  // 0.24 is not above 1.2 × 0.2 in single precision.
  EXPECT_FALSE(Store::thresholdFor(0.2f, 0.24f, 12).has_value());
  // The same sum gives 0.2 + 0.65 × 0.1 = 0.265, which is over the cap of 0.85 × 0.3 = 0.255.
  EXPECT_FLOAT_EQ(Store::thresholdFor(0.2f, 0.3f, 8).value(), 0.255f) << "capped at 0.85 × b";
  EXPECT_FALSE(Store::thresholdFor(0.2f, 0.5f, 7).has_value()) << "fewer than eight kept";
}

TEST(CameraPairing, KeepsTheTwelveMostTypicalPrintsInCollectionOrderOnEqualScores) {
  testing::FakeRecognition distances;
  // Sixteen prints of one look (score 0) among eight scattered ones.
  std::vector<FeaturePrint> object;
  // Each third print is an outlier, at 20, 50 and so on up to 230. The second number is a tag that
  // records the place in the collection.
  for (int i = 0; i < 24; ++i) object.push_back(scalarPrint(i % 3 == 2 ? 10.0f * i : 0.0f, float(i)));
  std::vector<FeaturePrint> background{scalarPrint(5), scalarPrint(6)};

  const Store::Made made = Store::makePairing(distances, object, background);
  ASSERT_EQ(made.kept.size(), 12u);
  float expectedTag = 0;
  for (const FeaturePrint& print : made.kept) {
    // Steps over the outliers, whose tags leave remainder 2, so the tags expected are 0, 1, 3, 4,
    // 6 and on to 16.
    if (int(expectedTag) % 3 == 2) ++expectedTag;
    EXPECT_EQ(print.points[1], expectedTag);
    ++expectedTag;
  }
  EXPECT_EQ(made.spread, 0.0f);
  // The kept prints are all at 0 and the nearest background print is at 5, so the threshold is
  // 0.65 × 5 = 3.25.
  EXPECT_EQ(made.background, 5.0f);
  EXPECT_FLOAT_EQ(made.threshold.value(), 3.25f);

  // Without background prints b is three times the spread.
  const std::vector<FeaturePrint> spaced{scalarPrint(0), scalarPrint(0.2f), scalarPrint(0.4f), scalarPrint(0.6f),
                                         scalarPrint(0.8f), scalarPrint(1.0f), scalarPrint(1.2f), scalarPrint(1.4f)};
  const Store::Made alone = Store::makePairing(distances, spaced, {});
  // Neighbours are 0.2 apart, which makes b 0.6 and the threshold 0.2 + 0.65 × 0.4 = 0.46, under
  // the cap of 0.51.
  EXPECT_FLOAT_EQ(alone.spread, 0.2f);
  EXPECT_FLOAT_EQ(alone.background, 0.6f);
  EXPECT_FLOAT_EQ(alone.threshold.value(), 0.46f);
  // Seven prints are one too few, so there is no threshold.
  EXPECT_FALSE(Store::makePairing(distances, {spaced.begin(), spaced.begin() + 7}, {}).threshold.has_value());
}

TEST(CameraPairing, DistanceRoutinesOfEmptyAndSmallSets) {
  testing::FakeRecognition distances;
  // With nothing to compare, the answer is the largest float, so an empty set never counts as
  // near.
  EXPECT_EQ(Store::minDistance(distances, scalarPrint(1), {}), std::numeric_limits<float>::max());
  EXPECT_EQ(Store::minDistance(distances, scalarPrint(1), {scalarPrint(4), scalarPrint(1.5f)}), 0.5f);
  EXPECT_EQ(Store::spread(distances, {scalarPrint(3)}), 0.0f);
  // The mean distance to the nearest other print: 0 and 1 are 1 apart, and 3 is 2 away from 1.
  EXPECT_EQ(Store::spread(distances, {scalarPrint(0), scalarPrint(1), scalarPrint(3)}), (1.0f + 1.0f + 2.0f) / 3);
}

class CameraPairingStore : public ::testing::Test {
 protected:
  QTemporaryDir folder;
  PreferenceStore standard{folder.filePath("standaard.json")};
};

TEST_F(CameraPairingStore, APairingSurvivesStorageExactly) {
  EXPECT_FALSE(Store::paired(standard));
  EXPECT_FALSE(Store::load(standard).has_value());
  // The threshold is no short decimal, so any rounding on the way to the file and back would show.
  const Store::Pairing pairing{{scalarPrint(1.5f, 2), FeaturePrint{{3, 4, 5, 6}, std::vector<std::uint8_t>(64, 7)}},
                               0.1f + 0.2f / 3};
  Store::save(standard, pairing);
  // Reads through a second store on the same path, so the pairing must come from the file and not
  // from the first store's memory.
  const auto loaded = Store::load(PreferenceStore(standard.path()));
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(loaded->prints, pairing.prints);
  EXPECT_EQ(loaded->threshold, pairing.threshold);
  EXPECT_TRUE(Store::paired(standard));
  const auto record = standard.mapValue(Store::kPairingKey).value();
  EXPECT_EQ(record.at("versie"), PrefValue(2));
  // The float is widened to a double, which is exact, so it narrows back to the same value.
  EXPECT_EQ(record.at("drempel"), PrefValue(double(pairing.threshold)));
}

TEST_F(CameraPairingStore, RecordsOfAnotherVersionOrKindLoadNothing) {
  const QByteArray print = scalarPrint(1).encode();
  const auto store = [&](PrefMap record) { standard.set(Store::kPairingKey, PrefValue(std::move(record))); };
  // `paired` asks less than load() does: the version and the kind of the prints have to be right,
  // but the bytes need not decode and the threshold may be absent. The last two cases show the
  // difference.
  struct Case {
    const char* name;
    PrefMap record;
    bool paired;
  } cases[] = {
      {"version 1", {{"prints", PrefList{print}}, {"drempel", 0.3}, {"versie", 1}}, false},
      {"version as a double", {{"prints", PrefList{print}}, {"drempel", 0.3}, {"versie", 2.0}}, false},
      {"no prints", {{"prints", PrefList{}}, {"drempel", 0.3}, {"versie", 2}}, false},
      {"a print that is not bytes", {{"prints", PrefList{print, "x"}}, {"drempel", 0.3}, {"versie", 2}}, false},
      {"prints that do not decode", {{"prints", PrefList{QByteArray("rommel")}}, {"drempel", 0.3}, {"versie", 2}}, true},
      {"no threshold", {{"prints", PrefList{print}}, {"versie", 2}}, true},
  };
  for (const Case& c : cases) {
    // Replaces the whole record, so nothing of an earlier case remains.
    store(c.record);
    EXPECT_FALSE(Store::load(standard).has_value()) << c.name;
    EXPECT_EQ(Store::paired(standard), c.paired) << c.name;
  }
  // Once a camera touch has succeeded, a touchpoint is known whatever the record.
  standard.set(Store::kKnownKey, PrefValue(true));
  EXPECT_TRUE(Store::paired(standard));
  EXPECT_FALSE(Store::load(standard).has_value());
}

}  // namespace
}  // namespace vamsu::host
