#pragma once

class QWidget;

namespace vamsu {

// The sound and the nudge of the task bar that mark the end of a focus block.
class UserAttention {
 public:
  virtual ~UserAttention() = default;
  virtual void beep() = 0;
  // Asks the desktop to mark the window as wanting attention, once.
  virtual void requestAttention(QWidget* window) = 0;
};

}  // namespace vamsu
