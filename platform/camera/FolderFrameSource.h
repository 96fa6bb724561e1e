#pragma once

#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/camera/FrameSource.h"

namespace vamsu {
class MonotonicClock;
}

namespace vamsu::camera {

// A recording played in place of a camera, for machines without one and for
// tests: the PNG pictures of a folder in the order of their names, 30 a
// second, from the start again after the last. A name may say how long its
// picture stays, in milliseconds, as "@<ms>" before ".png"
// ("0001-empty@20000.png").
//
// A real camera before a screen sees the screen's light on the card; with
// `Lighting::screen` each frame is lit by the screen light of 100 ms before,
// as a camera's picture lags the screen. `Lighting::none` replays the
// pictures as they are, as a photo of a card held up would look.
class FolderFrameSource final : public FrameSource {
 public:
  enum class Lighting { screen, none };
  static constexpr double kFrameSeconds = 1.0 / 30;
  static constexpr double kLightDelay = 0.1;

  FolderFrameSource(const QString& folder, Lighting lighting, const MonotonicClock& clock);
  ~FolderFrameSource() override;

  Access access() const override;
  bool start(Sink sink) override;
  void stop() override;
  void holdExposure(bool) override {}
  void screenLight(double opacity) override;

  // The frame shown at a moment of the clock: the recording from the start
  // of `start` (from 0 before it), lit by the screen light of 100 ms before.
  QImage frameAt(double seconds);

  std::size_t pictures() const { return entries_.size(); }

 private:
  struct Entry {
    QString path;
    double seconds = kFrameSeconds;
  };

  const QImage& picture(const QString& path);
  double lightAt(double seconds) const;

  const Lighting lighting_;
  const MonotonicClock& clock_;
  std::vector<Entry> entries_;
  double length_ = 0;  // of one pass through the recording
  std::atomic<double> started_{0};

  std::mutex decodeMutex_;
  std::map<QString, QImage> decoded_;  // a few recent pictures

  mutable std::mutex lightMutex_;
  std::deque<std::pair<double, double>> light_;  // (moment, opacity), oldest first

  std::mutex runMutex_;
  std::condition_variable wake_;
  bool running_ = false;
  std::thread player_;
};

}  // namespace vamsu::camera
