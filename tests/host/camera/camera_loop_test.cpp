#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "host/camera/CameraNote.h"
#include "host/camera/CameraTexts.h"
#include "host/camera/TikCameraLoop.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/time/MonotonicClock.h"
#include "tests/host/camera/FakeRecognition.h"
#include "tests/support/ScopedEnv.h"

namespace vamsu::host {
namespace {

using camera::Orientation;
using testing::FakeRecognition;
using testing::scalarPrint;

struct SteppedClock final : MonotonicClock {
  double now = 100;
  double seconds() const override { return now; }
};

// What the loop asked of its window, in order.
struct RecordingWindow final : LoopWindow {
  std::vector<std::pair<QString, QString>> said;
  int succeeded = 0;
  std::vector<std::pair<QString, double>> ends;
  std::vector<std::vector<float>> overlays;
  int waveEnds = 0;
  std::vector<bool> holds;

  void say(const QString& title, const QString& subtitle) override { said.emplace_back(title, subtitle); }
  void succeed() override { ++succeeded; }
  void endAfter(const QString& result, double seconds) override { ends.emplace_back(result, seconds); }
  void startOverlay(const std::vector<float>& plan) override { overlays.push_back(plan); }
  void endWave() override { ++waveEnds; }
  void holdExposure(bool hold) override { holds.push_back(hold); }
};

// What a test frame shows: its kind in the red of its corner (outside the
// centre half that the flash test samples), its brightness everywhere else.
enum Kind { nothing = 0, letters = 1, card = 2, otherCard = 3 };

QImage frame(Kind kind, int grey = 100) {
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(qRgb(grey, grey, grey));
  picture.setPixel(0, 0, qRgb(kind, 0, 0));
  return picture;
}

Kind kindOf(const QImage& picture) { return static_cast<Kind>(qRed(picture.pixel(0, 0))); }

class CameraLoop : public ::testing::Test {
 protected:
  CameraLoop() {
    // The card's print lies at 1, the other card's at 3, an empty frame's at 9.
    recognition->print = [](const QImage& picture, Orientation) {
      switch (kindOf(picture)) {
        case card:
        case letters:
          return std::optional(scalarPrint(1));
        case otherCard:
          return std::optional(scalarPrint(3));
        default:
          return std::optional(scalarPrint(9));
      }
    };
    recognition->letters = [](const QImage& picture, std::optional<Orientation> only) {
      TikTekst::Seen seen;
      if (kindOf(picture) == letters && (!only || *only == Orientation::right)) {
        seen.found = true;
        seen.orientation = Orientation::right;
        seen.texts = {QStringLiteral("TIRLU")};
      }
      return seen;
    };
  }

  void make(bool mayLearn, std::optional<MacTikCameraStore::Pairing> stored = std::nullopt) {
    if (stored) MacTikCameraStore::save(standard, *stored);
    // Plans come from a scripted coin: 1, 0, 1, 1, 0.
    loop = std::make_unique<TikCameraLoop>(mayLearn, window, standard, clock, [this] {
      static constexpr bool plan[] = {true, false, true, true, false};
      return plan[coins++ % 5];
    });
    auto owned = std::make_unique<FakeRecognition>(*recognition);
    fake = owned.get();
    loop->prepare(std::move(owned));
    loop->restart();
  }

  // Frames at 30 a second for `seconds`; `show` picks each one by the time
  // since these frames began.
  void play(double seconds, const std::function<QImage(double)>& show) {
    const double from = clock.now;
    for (int i = 1; i <= std::lround(seconds * 30); ++i) {
      clock.now = from + i / 30.0;
      loop->captureOutput(show(clock.now - from));
    }
  }
  void play(double seconds, Kind kind) {
    play(seconds, [kind](double) { return frame(kind); });
  }
  // Eight frames: with a step at the first frame past 0.25 s since the last,
  // one search step when the last began the eight before.
  void step(Kind kind) { play(8 / 30.0, kind); }
  // Frames until `done`, at most `limit` seconds of them.
  bool playUntil(const std::function<bool()>& done, const std::function<QImage(double)>& show, double limit = 60) {
    const double from = clock.now;
    for (int i = 1; i <= std::lround(limit * 30) && !done(); ++i) {
      clock.now = from + i / 30.0;
      loop->captureOutput(show(clock.now - from));
    }
    return done();
  }
  bool playUntil(const std::function<bool()>& done, Kind kind, double limit = 60) {
    return playUntil(done, [kind](double) { return frame(kind); }, limit);
  }

  template <typename P>
  bool in() const {
    return std::holds_alternative<P>(loop->phase());
  }
  int score() const { return std::get<TikCameraLoop::Find>(loop->phase()).score; }

  // Frames as a card before the screen shows them: lit by the overlay of
  // 100 ms before.
  std::function<QImage(double)> litBy(const std::vector<float>& plan, Kind kind = letters) {
    return [plan, kind](double t) {
      return frame(kind, 80 + static_cast<int>(std::lround(40 * FlashTest::level(plan, t - 0.1))));
    };
  }

  QTemporaryDir folder;
  PreferenceStore standard{folder.filePath("standaard.json")};
  SteppedClock clock;
  RecordingWindow window;
  std::unique_ptr<FakeRecognition> recognition = std::make_unique<FakeRecognition>();
  FakeRecognition* fake = nullptr;
  std::unique_ptr<TikCameraLoop> loop;
  int coins = 0;
};

TEST_F(CameraLoop, EveryWindowStartsWithTheHoldPrompt) {
  make(true);
  ASSERT_TRUE(in<TikCameraLoop::Find>());
  EXPECT_EQ(window.said.back(), std::pair(CameraTexts::holdTitle(), CameraTexts::holdSubtitle()));
}

TEST_F(CameraLoop, LettersAloneStartTheFlashTestAfterTwoReadingSteps) {
  make(false);
  play(0.26, letters);  // the first step
  ASSERT_TRUE(in<TikCameraLoop::Find>());
  EXPECT_EQ(score(), 2) << "a score of 2 does not start the test";
  play(0.26, letters);
  ASSERT_TRUE(in<TikCameraLoop::Wave>());
  EXPECT_EQ(loop->textOrientation(), Orientation::right);
  ASSERT_EQ(window.overlays.size(), 1u);
  EXPECT_EQ(window.overlays[0], (std::vector<float>{1, 0, 1, 1, 0}));
  EXPECT_EQ(window.said.back(), std::pair(CameraTexts::holdStill(), QString()));
  EXPECT_EQ(window.holds, std::vector<bool>{true});
}

TEST_F(CameraLoop, PrintsAloneNeedThreeHitsAndAMissFromZeroStaysAtZero) {
  make(false, MacTikCameraStore::Pairing{{scalarPrint(1.1f)}, 0.5f});
  step(otherCard);
  EXPECT_EQ(score(), 0);
  for (int hit = 1; hit <= 2; ++hit) {
    step(card);
    ASSERT_TRUE(in<TikCameraLoop::Find>());
    EXPECT_EQ(score(), hit);
  }
  step(otherCard);
  EXPECT_EQ(score(), 1);
  step(card);
  EXPECT_TRUE(in<TikCameraLoop::Find>()) << "a score of exactly 2";
  EXPECT_EQ(score(), 2);
  step(card);
  EXPECT_TRUE(in<TikCameraLoop::Wave>());
  // Six steps, each reading the letters and, finding none, taking the
  // frame's print in all four orientations.
  EXPECT_EQ(fake->looks, 6);
  EXPECT_EQ(fake->prints, 24);
}

TEST_F(CameraLoop, SearchStepsComeAtMostEveryQuarterSecond) {
  make(false);
  play(1.0, nothing);
  // The first frame, then the first frame more than 0.25 s after each step.
  EXPECT_EQ(fake->looks, 4);
}

TEST_F(CameraLoop, ANewTouchpointIsPairedAfterTwelveSecondsOfNothing) {
  make(true);
  const double began = clock.now;
  ASSERT_TRUE(playUntil([&] { return !in<TikCameraLoop::Find>(); }, nothing));
  EXPECT_GT(clock.now - began, 12.0);
  EXPECT_LT(clock.now - began, 12.3);
  ASSERT_TRUE(in<TikCameraLoop::Empty>());
  EXPECT_TRUE(loop->learning());
  EXPECT_EQ(window.said.back(), std::pair(CameraTexts::backgroundTitle(), CameraTexts::backgroundSubtitle()));

  // No background print in the first second, however many frames come.
  const int printsBefore = fake->prints;
  play(1.0, nothing);
  EXPECT_EQ(fake->prints, printsBefore);
  ASSERT_TRUE(playUntil([&] { return in<TikCameraLoop::Object>(); }, nothing, 1.6));
  EXPECT_EQ(fake->prints, printsBefore + 6) << "six prints, one per quarter second";
  EXPECT_EQ(std::get<TikCameraLoop::Object>(loop->phase()).background.size(), 6u);
  EXPECT_EQ(window.said.back(), std::pair(CameraTexts::objectTitle(), CameraTexts::objectSubtitle()));

  // Frames like the background add nothing; the card held up adds a print
  // per step until there are 24.
  play(3, nothing);
  EXPECT_TRUE(std::get<TikCameraLoop::Object>(loop->phase()).prints.empty());
  // At 30 frames a second a step is ten frames apart.
  ASSERT_TRUE(playUntil([&] { return !in<TikCameraLoop::Object>(); }, card, 24 * 10 / 30.0 + 0.1));
  ASSERT_TRUE(in<TikCameraLoop::Find>());
  ASSERT_TRUE(loop->pairing().has_value());
  EXPECT_FALSE(loop->learning());
  EXPECT_EQ(loop->pairing()->prints.size(), 12u);
  // All prints alike (s = 0), the background 8 away: 0.65 × 8.
  EXPECT_FLOAT_EQ(loop->pairing()->threshold, 5.2f);
  EXPECT_TRUE(MacTikCameraStore::load(standard).has_value());
  EXPECT_EQ(window.said.back(), std::pair(CameraTexts::holdTitle(), CameraTexts::holdSubtitle()));
  // The touch goes on as a search, which the paired card now passes.
  ASSERT_TRUE(playUntil([&] { return in<TikCameraLoop::Wave>(); }, card, 1.0));
}

TEST_F(CameraLoop, LettersReadWhileLearningGoStraightToTheSearch) {
  make(true);
  ASSERT_TRUE(playUntil([&] { return in<TikCameraLoop::Empty>(); }, nothing));
  ASSERT_TRUE(playUntil([&] { return !in<TikCameraLoop::Empty>(); }, letters));
  ASSERT_TRUE(in<TikCameraLoop::Find>());
  EXPECT_EQ(score(), 2);
  EXPECT_FALSE(loop->learning());
  EXPECT_EQ(window.said.back(), std::pair(CameraTexts::holdTitle(), CameraTexts::holdSubtitle()));
  step(letters);
  EXPECT_TRUE(in<TikCameraLoop::Wave>());
}

TEST_F(CameraLoop, NoPairingWhenItMayNotLearnOrOneIsStored) {
  make(false);
  play(20, nothing);
  EXPECT_TRUE(in<TikCameraLoop::Find>());
  EXPECT_FALSE(loop->learning());

  QTemporaryDir other;
  PreferenceStore stored(other.filePath("standaard.json"));
  MacTikCameraStore::save(stored, {{scalarPrint(1)}, 0.5f});
  loop = std::make_unique<TikCameraLoop>(true, window, stored, clock);
  loop->prepare(std::make_unique<FakeRecognition>(*recognition));
  loop->restart();
  play(20, nothing);
  EXPECT_TRUE(in<TikCameraLoop::Find>());
}

TEST_F(CameraLoop, TheThirdFailedTryEndsTheTouch) {
  make(false);
  for (int attempt = 1; attempt <= 3; ++attempt) {
    ASSERT_TRUE(playUntil([&] { return in<TikCameraLoop::Wave>(); }, letters)) << attempt;
    // A photo of the card: it does not follow the screen.
    ASSERT_TRUE(playUntil([&] { return !in<TikCameraLoop::Wave>(); }, letters, 4.2));
    EXPECT_EQ(loop->attempts(), attempt);
    EXPECT_EQ(window.waveEnds, attempt);
    if (attempt < 3) {
      ASSERT_TRUE(in<TikCameraLoop::Find>());
      EXPECT_EQ(score(), 0);
      EXPECT_EQ(window.said.back(), std::pair(CameraTexts::flashFailed(), CameraTexts::retry()));
      EXPECT_TRUE(window.ends.empty());
    }
  }
  EXPECT_TRUE(in<TikCameraLoop::Done>());
  EXPECT_EQ(window.said.back(), std::pair(CameraTexts::flashFailed(), QString()));
  ASSERT_EQ(window.ends.size(), 1u);
  EXPECT_EQ(window.ends[0], std::pair(QStringLiteral("weg"), 2.2));
  // Frames after the end change nothing.
  const int looks = fake->looks;
  play(1, letters);
  EXPECT_EQ(fake->looks, looks);
  EXPECT_EQ(window.succeeded, 0);
}

TEST_F(CameraLoop, ACardThatFollowsTheScreenSucceeds) {
  make(false);
  ASSERT_TRUE(playUntil([&] { return in<TikCameraLoop::Wave>(); }, letters));
  const std::vector<float> plan = window.overlays.at(0);
  ASSERT_TRUE(playUntil([&] { return !in<TikCameraLoop::Wave>(); }, litBy(plan), 4.2));
  EXPECT_TRUE(in<TikCameraLoop::Done>());
  EXPECT_EQ(window.succeeded, 1);
  EXPECT_EQ(window.waveEnds, 1);
  EXPECT_EQ(standard.boolValue(MacTikCameraStore::kKnownKey), true);
}

TEST_F(CameraLoop, TheFlashTestNeedsTheCardStillThere) {
  make(false);
  ASSERT_TRUE(playUntil([&] { return in<TikCameraLoop::Wave>(); }, letters));
  const std::vector<float> plan = window.overlays.at(0);
  // The light follows, but the card was swapped for another after a moment.
  ASSERT_TRUE(playUntil([&] { return !in<TikCameraLoop::Wave>(); },
                        [&](double t) { return litBy(plan, t < 0.4 ? letters : otherCard)(t); }, 4.2));
  EXPECT_EQ(window.succeeded, 0);
  EXPECT_EQ(loop->attempts(), 1);
}

TEST_F(CameraLoop, APairingThatFailsStartsTheBackgroundAgainTwoSecondsOn) {
  make(true);
  ASSERT_TRUE(playUntil([&] { return in<TikCameraLoop::Object>(); }, nothing));
  // Nothing is held up: after 25 s the try fails, and learning starts over.
  const double began = clock.now;
  ASSERT_TRUE(playUntil([&] { return !in<TikCameraLoop::Object>(); }, nothing));
  EXPECT_GT(clock.now - began, 25.0);
  EXPECT_LT(clock.now - began, 25.4);
  ASSERT_TRUE(in<TikCameraLoop::Empty>());
  EXPECT_EQ(loop->attempts(), 1);
  EXPECT_EQ(window.said.back(), std::pair(CameraTexts::pairFailed(), CameraTexts::retry()));
  const int printsBefore = fake->prints;
  play(2.0, nothing);
  EXPECT_EQ(fake->prints, printsBefore);
  play(0.1, nothing);
  EXPECT_EQ(fake->prints, printsBefore + 1);
}

TEST_F(CameraLoop, NotesGoToTheLogOnlyWithTheLogSwitch) {
  std::vector<QByteArray> lines;
  CameraNote::setWriter([&](const QByteArray& line) { lines.push_back(line); });
  {
    vamsu::testing::ScopedEnv env;
    env.unset("VAMSU_LOG_FOCUS");
    make(false);
    step(letters);
    step(letters);
    EXPECT_TRUE(lines.empty());
  }
  {
    vamsu::testing::ScopedEnv env;
    env.set("VAMSU_LOG_FOCUS", "");
    make(false);
    step(letters);
    step(letters);
  }
  CameraNote::setWriter(nullptr);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], R"(camera zoeken: gelezen ["TIRLU", "TIRLU"], geen koppeling, stand 4)");
}

TEST_F(CameraLoop, ThePairingsNoteGivesItsFigures) {
  std::vector<QByteArray> lines;
  CameraNote::setWriter([&](const QByteArray& line) { lines.push_back(line); });
  vamsu::testing::ScopedEnv env;
  env.set("VAMSU_LOG_FOCUS", "1");
  make(true);
  ASSERT_TRUE(playUntil([&] { return in<TikCameraLoop::Object>(); }, nothing));
  ASSERT_TRUE(playUntil([&] { return !in<TikCameraLoop::Object>(); }, card));
  CameraNote::setWriter(nullptr);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "camera koppelen: 12 van 24 beelden, onderling 0.00, achtergrond 8.00"),
            lines.end());
}

}  // namespace
}  // namespace vamsu::host
