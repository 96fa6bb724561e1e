#pragma once

#include <QObject>
#include <QVideoFrame>

#include <memory>
#include <mutex>
#include <optional>

#include "platform/camera/FrameSource.h"

class QCamera;
class QMediaCaptureSession;
class QVideoSink;

namespace vamsu::camera {

class V4l2Exposure;

// The system's default video input through Qt Multimedia: 1280×720 where the
// camera offers it, else 640×480. Qt delivers frames on its own threads;
// each is made into a picture on the UI thread (Qt's conversion may need the
// GUI), the newest one at a time, and handed on from there.
class QtCameraSource final : public QObject, public FrameSource {
  Q_OBJECT

 public:
  QtCameraSource();
  ~QtCameraSource() override;

  Access access() const override;
  bool start(Sink sink) override;
  void stop() override;
  void holdExposure(bool hold) override;

 private:
  void frameArrived(const QVideoFrame& frame);  // any thread
  void convertNewest();                         // UI thread

  std::unique_ptr<QCamera> camera_;
  std::unique_ptr<QMediaCaptureSession> session_;
  std::unique_ptr<QVideoSink> videoSink_;
  std::unique_ptr<V4l2Exposure> v4l2_;
  Sink sink_;
  std::mutex newestMutex_;
  std::optional<QVideoFrame> newest_;  // waiting for the UI thread
  // What automatic control was in place before the exposure was held.
  std::optional<int> heldExposureMode_;
  std::optional<int> heldWhiteBalanceMode_;
};

}  // namespace vamsu::camera
