/*
 * Checks the test of light that tells a card before the screen from a picture of one. The first
 * tests take its parts separately: drawing a plan, the level at a moment, the fit between samples
 * and plan, and the verdict. The last one joins them: a recording passes through TikCameraLoop,
 * the loop hands its plan to Screen, and the opacity computed from that plan goes back to the
 * source before the next frame is taken.
 */
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

#include "host/camera/FlashTest.h"
#include "host/camera/TikCameraLoop.h"
#include "platform/camera/FolderFrameSource.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/time/MonotonicClock.h"
#include "tests/host/camera/FakeRecognition.h"
#include "tests/support/TouchpointFrames.h"

namespace vamsu::host {
namespace {

using FlashTest::level;
using FlashTest::measure;
using FlashTest::Sample;

TEST(FlashTest, PlansBeginLitAndHoldTwoOrThreeLitLevels) {
  const bool coins[] = {false, true, true, false, true,  // begins dark: drawn again
                        true,  true, true, true,  false,  // four lit: drawn again
                        true,  false, true, true, false};
  int used = 0;
  const std::vector<float> plan = FlashTest::drawPlan([&] { return coins[used++]; });
  EXPECT_EQ(plan, (std::vector<float>{1, 0, 1, 1, 0}));
  // Three draws of five coins: a plan is drawn whole even when its first coin already rules it
  // out.
  EXPECT_EQ(used, 15);
}

TEST(FlashTest, LevelRisesOverHalfASecondAndHolds) {
  const std::vector<float> plan{1, 0, 1, 1, 0};
  EXPECT_EQ(level(plan, 0), 0.0f);
  EXPECT_EQ(level(plan, -0.3), 0.0f);
  // Halfway through the rise of 0.5 s, so halfway from 0 to 1.
  EXPECT_NEAR(level(plan, 0.25), 0.5f, 1e-6);
  EXPECT_EQ(level(plan, 0.5), 1.0f);
  EXPECT_EQ(level(plan, 0.79), 1.0f);
  // The second level begins at 0.8 s. A quarter of a second later the fall from 1 to 0 is half
  // done.
  EXPECT_NEAR(level(plan, 0.8 + 0.25), 0.5f, 1e-6);
  EXPECT_EQ(level(plan, 1.3), 0.0f);
  EXPECT_EQ(level(plan, 4.2), 0.0f);
  EXPECT_EQ(level({1, 0, 0, 1, 1}, 4.2), 1.0f) << "the last level holds after the end";
  EXPECT_EQ(level({}, 1), 0.0f);
}

// Makes samples spread evenly over 4.2 s, of a surface at 60 that gains `gain` at full light,
// `lag` seconds late. With 120 samples and a gain of 30 they lie 0.035 s apart, between 60 and 90.
std::vector<Sample> following(const std::vector<float>& plan, std::size_t count, double lag, float gain) {
  std::vector<Sample> samples;
  for (std::size_t i = 0; i < count; ++i) {
    const double t = i * (4.2 / count);
    samples.push_back({t, 60 + gain * level(plan, t - lag)});
  }
  return samples;
}

TEST(FlashTest, MeasureFindsTheDelayAndTheSlope) {
  const std::vector<float> plan{1, 0, 1, 1, 0};
  EXPECT_EQ(measure(plan, following(plan, 20, 0, 30)).corr, -1.0f) << "20 samples are too few";
  EXPECT_EQ(measure(plan, following(plan, 20, 0, 30)).slope, 0.0f);
  const FlashTest::Measure m = measure(plan, following(plan, 120, 0.1, 30));
  EXPECT_GT(m.corr, 0.99f);
  EXPECT_NEAR(m.slope, 30.0f, 0.5f);
  // One sample more than the 20 refused above, so this marks the smallest number that is measured.
  EXPECT_GT(measure(plan, following(plan, 21, 0, 30)).corr, 0.9f);
  // A picture that does not change counts for nothing at any delay.
  EXPECT_EQ(measure(plan, following(plan, 120, 0, 0)).corr, -1.0f);
  // Nor does a plan that does not change over the samples: all lit, once
  // its first rise is over.
  std::vector<Sample> late = following(plan, 120, 0, 30);
  // Squeezes the times into 0.8 to about 3.7 s. The rise ends at 0.5 s, so delays of up to 0.3 s
  // still see a constant plan.
  for (Sample& s : late) s.t = 0.8 + s.t * 0.7;
  EXPECT_EQ(measure({1, 1, 1, 1, 1}, late).corr, -1.0f);
}

TEST(FlashTest, TheVerdictTakesTheLimitsThemselves) {
  // Both limits are inclusive, and both must be met: each case below misses just one of them.
  EXPECT_TRUE(FlashTest::followed({0.6f, 2.0f}));
  EXPECT_FALSE(FlashTest::followed({0.599f, 2.0f}));
  EXPECT_FALSE(FlashTest::followed({0.6f, 1.99f}));
}

TEST(FlashTest, MeanColorSamplesTheCentreHalfInBlueGreenRedOrder) {
  // The white border would raise the means at once if a pixel outside 4 to 11 were counted.
  QImage frame(16, 16, QImage::Format_RGB32);
  frame.fill(qRgb(255, 255, 255));
  for (int y = 4; y < 12; ++y) {
    for (int x = 4; x < 12; ++x) frame.setPixel(x, y, qRgb(10, 20, 30));
  }
  const auto rgb = FlashTest::meanColor(frame);
  // The result is ordered red, green, blue. Its luminance is 11.74 + 2.99 + 3.42 = 18.15.
  EXPECT_EQ(rgb, (std::array<float, 3>{10, 20, 30}));
  EXPECT_FLOAT_EQ(FlashTest::luminance(rgb), 0.587f * 20 + 0.299f * 10 + 0.114f * 30);
  EXPECT_EQ(FlashTest::meanColor(QImage()), (std::array<float, 3>{0, 0, 0}));
}

struct SteppedClock final : MonotonicClock {
  double now = 0;
  double seconds() const override { return now; }
};

// Stands in for the window: it keeps the plan and counts the verdict, and leaves it to
// flashTestWith() to turn the plan into light.
struct Screen final : LoopWindow {
  std::vector<float> plan;
  double started = 0;
  int succeeded = 0;
  bool ended = false;
  void say(const QString&, const QString&) override {}
  void succeed() override { ++succeeded; }
  void endAfter(const QString&, double) override {}
  void startOverlay(const std::vector<float>& p) override { plan = p; }
  void endWave() override { ended = true; }
  void holdExposure(bool) override {}
};

// The recorded card played in place of a camera, the window's overlay
// following the plan, from the search through the verdict.
int flashTestWith(camera::FolderFrameSource::Lighting lighting) {
  QTemporaryDir folder;
  std::vector<std::pair<QImage, int>> recording;
  for (quint32 seed = 1; seed <= 4; ++seed) {
    // A new seed for each frame, so the noise moves as it would in a live picture.
    recording.push_back({vamsu::testing::touchpointFrame({.frame = {640, 480}, .tilt = 3, .blur = 0.7, .noise = 3, .seed = seed}), 70});
  }
  vamsu::testing::writeRecording(folder.path(), recording);
  SteppedClock clock;
  camera::FolderFrameSource source(folder.path(), lighting, clock);
  PreferenceStore standard(folder.filePath("standaard.json"));
  Screen screen;
  TikCameraLoop loop(false, screen, standard, clock);
  auto recognition = std::make_unique<testing::FakeRecognition>();
  // The letters are found in each frame, so the outcome rests on the light alone.
  recognition->letters = [](const QImage&, std::optional<camera::Orientation>) {
    return TikTekst::Seen{true, camera::Orientation::up, {QStringLiteral("TIRLU")}, false};
  };
  loop.prepare(std::move(recognition));
  loop.restart();
  // The screen at 60 levels a second, the camera at 30 frames.
  for (int tick = 1; tick <= 60 * 8 && !screen.ended; ++tick) {
    clock.now = tick / 60.0;
    // The plan arrives inside captureOutput(), so the overlay starts at the next tick. Zero can
    // mean "not started" because the clock is already at 1/60 in the first tick.
    if (!screen.plan.empty() && screen.started == 0) screen.started = clock.now;
    const double opacity = screen.plan.empty() ? 0 : level(screen.plan, clock.now - screen.started) * FlashTest::kOpacity;
    source.screenLight(opacity);
    // Each second tick gives 30 frames a second. The light is set first, so the frame is taken
    // under the opacity of its own tick.
    if (tick % 2 == 0) loop.captureOutput(source.frameAt(clock.now));
  }
  EXPECT_TRUE(screen.ended);
  return screen.succeeded;
}

// Both runs play the same pictures and differ only in whether the screen lights them.
TEST(FlashTest, ARecordingLitByTheScreenPassesAndItsReplayFails) {
  EXPECT_EQ(flashTestWith(camera::FolderFrameSource::Lighting::screen), 1);
  EXPECT_EQ(flashTestWith(camera::FolderFrameSource::Lighting::none), 0);
}

}  // namespace
}  // namespace vamsu::host
