#pragma once

class QWidget;

namespace vamsu {

// Keeps a window on every virtual desktop of the window manager.
class DesktopPin {
 public:
  virtual ~DesktopPin() = default;
  // The window must have its native window; may be called before and after
  // it is shown.
  virtual void onAllDesktops(QWidget* window) = 0;
};

}  // namespace vamsu
