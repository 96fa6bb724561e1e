#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "host/camera/FlashTest.h"
#include "platform/camera/CameraQueue.h"
#include "platform/time/TimerSource.h"

class QLabel;
class QPushButton;

namespace vamsu {
class MonotonicClock;
class PreferenceStore;
}  // namespace vamsu

namespace vamsu::camera {
class FrameSource;
}

namespace vamsu::host {

class CameraGuide;
class CameraPreview;
class CameraWash;
class TikCameraLoop;
class TikRecognition;

// What a capture window works with.
struct CameraServices {
  PreferenceStore& standard;
  const MonotonicClock& clock;
  TimerSource& timers;
  // Made on the camera's queue, once per window.
  std::function<std::unique_ptr<TikRecognition>()> recognition;
  camera::CameraQueue::Mode queueMode = camera::CameraQueue::Mode::thread;
  std::function<bool()> coin = FlashTest::systemCoin;
};

// The window of one camera touch: 720×620, black, above other windows, of a
// fixed size, with the mirrored camera picture, the white overlay of the
// flash test, the square guide, a title, a second line and "Annuleer".
// It ends once, with "ok", "weg" or "kanNiet"; it is hidden then, and its
// owner deletes it.
class MacTikCameraWindow final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 720, kHeight = 620;
  using Finish = std::function<void(const QString& result)>;

  MacTikCameraWindow(bool mayLearn, std::unique_ptr<camera::FrameSource> source, Finish finish,
                     const CameraServices& services);
  ~MacTikCameraWindow() override;

  // Ends the touch with `result`: the camera stops, the window hides, and
  // the caller hears the result the first time only.
  void end(const QString& result);

  // What tests look at.
  bool ended() const { return !finish_; }
  CameraGuide* guide() const { return guide_; }
  CameraWash* wash() const { return wash_; }
  CameraPreview* preview() const { return preview_; }
  QLabel* title() const { return label_; }
  QLabel* subtitle() const { return sub_; }
  QPushButton* cancelButton() const { return cancel_; }
  camera::CameraQueue& queue() const { return *queue_; }
  const TikCameraLoop& loop() const { return *loop_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  class Relay;

  void build();
  void start();
  void say(const QString& title, const QString& subtitle);
  void succeed();
  void endAfter(const QString& result, double seconds);
  void startOverlay(const std::vector<float>& plan);
  void overlayTick();
  void endWave();
  void lock(bool locked);

  const CameraServices services_;
  std::unique_ptr<camera::FrameSource> source_;
  Finish finish_;
  std::unique_ptr<Relay> relay_;
  std::unique_ptr<TikCameraLoop> loop_;
  std::unique_ptr<camera::CameraQueue> queue_;
  CameraPreview* preview_ = nullptr;
  CameraWash* wash_ = nullptr;
  CameraGuide* guide_ = nullptr;
  QLabel* label_ = nullptr;
  QLabel* sub_ = nullptr;
  QPushButton* cancel_ = nullptr;
  bool sourceRunning_ = false;
  // The overlay, on the UI thread.
  TimerId timer_ = 0;
  std::vector<float> wavePlan_;
  double waveStart_ = 0;
  std::vector<TimerId> pending_;  // delayed ends
};

}  // namespace vamsu::host
