#pragma once

#include <QWidget>

namespace vamsu::app {

class PhoneFrame;

// The root of App inside the host's content view. It owns the screenshot
// boundary: the one widget that a screenshot run renders.
class VamsuApp : public QWidget {
  Q_OBJECT

 public:
  explicit VamsuApp(QWidget* parent = nullptr);

  QWidget* shotBoundary() const { return boundary_; }
  PhoneFrame* frame() const { return frame_; }

 private:
  QWidget* boundary_;
  PhoneFrame* frame_;
};

}  // namespace vamsu::app
