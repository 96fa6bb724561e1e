/*
 * Runs the default camera and carries its frames from Qt's delivery thread to the sink on the
 * thread this object lives in. A frame is parked in newest_ under newestMutex_ by frameArrived,
 * then taken out, converted and passed on by a queued convertNewest. camera_ doubles as the
 * running flag that start, stop and holdExposure look at first. Holding exposure is tried through
 * Qt, with V4l2Exposure as the second way, and has to be undone while the camera still exists.
 */
#include "platform/camera/QtCameraSource.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoSink>

#include <fcntl.h>
#include <unistd.h>

#include "platform/camera/V4l2Exposure.h"

namespace vamsu::camera {
namespace {

// The format of the given size with the highest frame rate, if offered.
std::optional<QCameraFormat> formatOf(const QCameraDevice& device, QSize size) {
  std::optional<QCameraFormat> best;
  for (const QCameraFormat& format : device.videoFormats()) {
    if (format.resolution() != size) continue;
    // Only a strictly higher rate replaces the best so far, so of 30, 60 and 60 the first 60 wins.
    if (!best || format.maxFrameRate() > best->maxFrameRate()) best = format;
  }
  return best;
}

}  // namespace

QtCameraSource::QtCameraSource() = default;

QtCameraSource::~QtCameraSource() { stop(); }

FrameSource::Access QtCameraSource::access() const {
  const QCameraDevice device = QMediaDevices::defaultVideoInput();
  if (device.isNull()) return Access::noDevice;
  // Linux asks nobody: a user may use the camera when they may open its node.
  const QByteArray node = V4l2Exposure::nodeFor(device.id());
  // With no node to try, a device that Qt lists counts as granted.
  if (node.isEmpty()) return Access::granted;
  const int fd = ::open(node.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  // Any failure to open counts as denied, whatever errno says.
  if (fd < 0) return Access::denied;
  ::close(fd);
  return Access::granted;
}

bool QtCameraSource::start(Sink sink) {
  // A second start keeps the running camera and its first sink; the new sink is dropped.
  if (camera_) return true;
  const QCameraDevice device = QMediaDevices::defaultVideoInput();
  if (device.isNull()) return false;
  camera_ = std::make_unique<QCamera>(device);
  if (camera_->error() != QCamera::NoError) {
    camera_.reset();
    return false;
  }
  // When neither size is offered no format is set, and the camera stays on its own default.
  if (auto format = formatOf(device, {1280, 720})) {
    camera_->setCameraFormat(*format);
  } else if (auto smaller = formatOf(device, {640, 480})) {
    camera_->setCameraFormat(*smaller);
  }
  sink_ = std::move(sink);
  session_ = std::make_unique<QMediaCaptureSession>();
  videoSink_ = std::make_unique<QVideoSink>();
  session_->setCamera(camera_.get());
  session_->setVideoSink(videoSink_.get());
  // The direct connection runs the lambda on whichever thread emits the frame, which is why
  // newest_ needs a mutex.
  QObject::connect(videoSink_.get(), &QVideoSink::videoFrameChanged, this,
                   [this](const QVideoFrame& frame) { frameArrived(frame); }, Qt::DirectConnection);
  // Must exist before the error check below: stop() calls holdExposure(false), which uses v4l2_
  // whenever camera_ is set.
  v4l2_ = std::make_unique<V4l2Exposure>(V4l2Exposure::nodeFor(device.id()));
  camera_->start();
  if (camera_->error() != QCamera::NoError) {
    stop();
    return false;
  }
  return true;
}

void QtCameraSource::stop() {
  if (!camera_) return;
  // Comes first because holdExposure does nothing once camera_ is gone.
  holdExposure(false);
  QObject::disconnect(videoSink_.get(), nullptr, this, nullptr);
  camera_->stop();
  // The session points at the sink and the camera, so it goes before them.
  session_.reset();
  videoSink_.reset();
  camera_.reset();
  v4l2_.reset();
  sink_ = nullptr;
  std::lock_guard lock(newestMutex_);
  // A conversion still in the queue then finds no frame and returns.
  newest_.reset();
}

void QtCameraSource::frameArrived(const QVideoFrame& frame) {
  bool waiting;
  {
    std::lock_guard lock(newestMutex_);
    // If frames 1, 2 and 3 arrive before the UI thread runs, frame 1 queues the conversion, 2 and
    // 3 only replace what is parked, and frame 3 is shown.
    waiting = newest_.has_value();
    newest_ = frame;
  }
  // One conversion is asked for at a time; it takes whichever frame is
  // newest when it runs.
  if (!waiting) QMetaObject::invokeMethod(this, [this] { convertNewest(); }, Qt::QueuedConnection);
}

void QtCameraSource::convertNewest() {
  std::optional<QVideoFrame> frame;
  {
    std::lock_guard lock(newestMutex_);
    // Emptying newest_ lets the next frame queue a conversion again. The slow work follows outside
    // the lock, so it does not hold up delivery.
    frame.swap(newest_);
  }
  if (!frame || !sink_) return;
  const QImage picture = frame->toImage().convertToFormat(QImage::Format_RGB32);
  if (!picture.isNull()) sink_(picture);
}

void QtCameraSource::holdExposure(bool hold) {
  if (!camera_) return;
  if (hold) {
    const auto features = camera_->supportedFeatures();
    // A saved mode also marks the hold as taken, so holding twice cannot overwrite the automatic
    // mode with manual.
    if (!heldExposureMode_ && camera_->isExposureModeSupported(QCamera::ExposureManual) &&
        features.testFlag(QCamera::Feature::ManualExposureTime)) {
      heldExposureMode_ = camera_->exposureMode();
      camera_->setManualExposureTime(camera_->exposureTime());
      camera_->setExposureMode(QCamera::ExposureManual);
    }
    if (!heldWhiteBalanceMode_ && camera_->isWhiteBalanceModeSupported(QCamera::WhiteBalanceManual) &&
        features.testFlag(QCamera::Feature::ColorTemperature)) {
      heldWhiteBalanceMode_ = camera_->whiteBalanceMode();
      camera_->setColorTemperature(camera_->colorTemperature());
      camera_->setWhiteBalanceMode(QCamera::WhiteBalanceManual);
    }
    // What Qt cannot reach, the device's own controls may.
    if (!heldExposureMode_ || !heldWhiteBalanceMode_) v4l2_->hold();
  } else {
    if (heldExposureMode_) {
      // Modes are stored as int because the header only forward-declares QCamera and cannot name
      // its enums.
      camera_->setExposureMode(static_cast<QCamera::ExposureMode>(*heldExposureMode_));
      heldExposureMode_.reset();
    }
    if (heldWhiteBalanceMode_) {
      camera_->setWhiteBalanceMode(static_cast<QCamera::WhiteBalanceMode>(*heldWhiteBalanceMode_));
      heldWhiteBalanceMode_.reset();
    }
    v4l2_->release();
  }
}

}  // namespace vamsu::camera
