#pragma once

#include <QImage>
#include <QProcessEnvironment>

#include <functional>
#include <memory>

namespace vamsu::camera {

// A camera as the capture window needs it: whether there is one it may use,
// frames while it runs, and its exposure held still during the flash test.
// Frames are QImage::Format_RGB32 (bytes blue, green, red, alpha), delivered
// from the source's own thread; every other member is called on the UI thread.
class FrameSource {
 public:
  enum class Access {
    granted,
    noDevice,  // no video device at all
    denied,    // a device that this user may not open
  };
  using Sink = std::function<void(const QImage& frame)>;

  virtual ~FrameSource() = default;

  // Decided by the system; nothing on Linux asks the user.
  virtual Access access() const = 0;
  // Opens the device and starts delivering frames to `sink`. False when the
  // device is gone or cannot be opened.
  virtual bool start(Sink sink) = 0;
  // Stops delivering; a sink is never called after this returns.
  virtual void stop() = 0;
  // Locks exposure and white balance where they are, or gives them back to
  // the camera's automatic control as they were before.
  virtual void holdExposure(bool hold) = 0;
  // What the screen before the camera shows: the capture window's white
  // overlay, 0 transparent to 1 white. A camera simply sees it; a recording
  // played instead of a camera lights its frames with it.
  virtual void screenLight(double opacity) { (void)opacity; }
};

// The camera of this run: the recorded frames of VAMSU_CAMERA when that
// folder is named, else the system's default video input.
std::unique_ptr<FrameSource> defaultFrameSource(const QProcessEnvironment& env);

}  // namespace vamsu::camera
