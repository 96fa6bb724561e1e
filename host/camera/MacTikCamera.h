#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

#include "host/camera/MacTikCameraWindow.h"
#include "host/lock/LockChannelParts.h"

class QMessageBox;

namespace vamsu::lock {
class ZuveziCore;
}

namespace vamsu::camera {
class FrameSource;
}

namespace vamsu::host {

// The camera touch: one at a time, each in a capture window of its own.
// `run` answers once, on the UI thread: "ok" when the touchpoint was
// recognised and passed the flash test, "weg" when the user cancelled, three
// tries failed or a newer touch replaced it, "kanNiet" when there is no
// camera this user may open.
class MacTikCamera final : public QObject, public TouchCamera {
  Q_OBJECT

 public:
  struct Services {
    PreferenceStore& standard;
    lock::ZuveziCore& core;
    // A camera for each touch.
    std::function<std::unique_ptr<camera::FrameSource>()> frames;
    CameraServices window;
  };

  explicit MacTikCamera(Services services);
  ~MacTikCamera() override;

  void run(std::function<void(const QString& result)> done) override;
  bool paired() const override;

  // The window of the touch under way, if any.
  MacTikCameraWindow* window() const { return window_; }

 private:
  void runNow(std::function<void(const QString& result)> done);
  void alert(const QString& message, std::function<void()> closed);
  bool mayLearn();

  Services services_;
  QPointer<MacTikCameraWindow> window_;
};

}  // namespace vamsu::host
