#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "host/camera/FlashTest.h"
#include "host/camera/MacTikCameraStore.h"
#include "host/camera/TikRecognition.h"

namespace vamsu {
class MonotonicClock;
class PreferenceStore;
}  // namespace vamsu

namespace vamsu::host {

// What the frames ask of the capture window. Called on the camera's queue;
// the window carries each out on the UI thread, in the order asked.
class LoopWindow {
 public:
  virtual ~LoopWindow() = default;
  virtual void say(const QString& title, const QString& subtitle) = 0;
  // Green guide and the success title, then "ok" 0.6 s later.
  virtual void succeed() = 0;
  // The touch ends with `result` after `seconds`.
  virtual void endAfter(const QString& result, double seconds) = 0;
  // The flash test's overlay, unless the window has ended.
  virtual void startOverlay(const std::vector<float>& plan) = 0;
  virtual void endWave() = 0;
  virtual void holdExposure(bool hold) = 0;
};

// The capture window's frame side: every frame in turn, on the camera's
// serial queue. It learns the empty background, learns a new touchpoint
// against it and pairs it, or searches for the known one by its printed
// letters and its prints, and proves a found touchpoint real with the
// screen-flash test. Times are seconds on the injected monotonic clock.
class TikCameraLoop {
 public:
  struct Empty {
    double started = 0;
    std::vector<camera::FeaturePrint> prints;
  };
  struct Object {
    double started = 0;
    std::vector<camera::FeaturePrint> prints;
    std::vector<camera::FeaturePrint> background;
  };
  struct Find {
    int score = 0;
    double since = 0;
  };
  struct Wave {
    double started = 0;
    std::vector<float> plan;
    std::vector<FlashTest::Sample> samples;
    int seen = 0;
  };
  struct Done {};
  using Phase = std::variant<Empty, Object, Find, Wave, Done>;

  // The loop's rules.
  static constexpr double kBackgroundWait = 1.0;
  static constexpr double kBackgroundStep = 0.25;
  static constexpr std::size_t kBackgroundPrints = 6;
  static constexpr double kObjectStep = 0.3;
  static constexpr float kObjectFloor = 0.15f;
  static constexpr float kObjectSpread = 2.5f;
  static constexpr std::size_t kObjectPrints = 24;
  static constexpr double kPairingLimit = 25.0;
  static constexpr double kSearchStep = 0.25;
  static constexpr int kWaveScore = 2;  // the flash test starts above it
  static constexpr double kNoteEvery = 2.0;
  static constexpr double kLearnAfter = 12.0;
  static constexpr double kLookEvery = 0.5;
  static constexpr int kTries = 3;
  static constexpr double kEndAfterFailure = 2.2;
  static constexpr double kWaveCheckEvery = 0.5;
  static constexpr float kWavePrintMargin = 1.5f;

  TikCameraLoop(bool mayLearn, LoopWindow& window, PreferenceStore& standard, const MonotonicClock& clock,
                std::function<bool()> coin = FlashTest::systemCoin);

  // The first work on the queue: the stored pairing, and the recognition,
  // whose engines are made on the thread that uses them.
  void prepare(std::unique_ptr<TikRecognition> recognition);
  // A fresh search, or a fresh background phase while pairing.
  void restart();
  // One camera frame.
  void captureOutput(const QImage& frame);
  // The touch has ended: frames are ignored from now on.
  void stop() { phase_ = Done{}; }

  // What tests and measurements read.
  const Phase& phase() const { return phase_; }
  const std::optional<MacTikCameraStore::Pairing>& pairing() const { return pairing_; }
  bool learning() const { return learning_; }
  int attempts() const { return attempts_; }
  std::optional<camera::Orientation> textOrientation() const { return textOrientation_; }
  bool mayLearn() const { return mayLearn_; }

 private:
  void background(Empty empty, const QImage& frame, double now);
  void object(Object object, const QImage& frame, double now);
  void search(Find find, const QImage& frame, double now);
  void wave(Wave wave, const QImage& frame, double now);
  bool wordAfterAll(const QImage& frame, double now);
  float nearest(const QImage& frame, const MacTikCameraStore::Pairing& pairing);
  void finishPairing(const std::vector<camera::FeaturePrint>& prints,
                     const std::vector<camera::FeaturePrint>& background);
  void failOrRetry(const QString& message);
  void succeed();
  void startWave();
  // One recognition check of the flash test.
  bool stillThere(const QImage& frame);

  const bool mayLearn_;
  LoopWindow& window_;
  PreferenceStore& standard_;
  const MonotonicClock& clock_;
  const std::function<bool()> coin_;
  std::unique_ptr<TikRecognition> recognition_;

  static constexpr double kPast = -std::numeric_limits<double>::infinity();
  Phase phase_ = Done{};
  double lastPrint_ = kPast;
  std::optional<camera::Orientation> textOrientation_;
  bool learning_ = false;
  double lastLook_ = kPast;
  std::vector<QString> readSeen_;
  float bestSeen_ = std::numeric_limits<float>::max();
  double lastNote_ = kPast;
  std::optional<MacTikCameraStore::Pairing> pairing_;
  int attempts_ = 0;
};

}  // namespace vamsu::host
