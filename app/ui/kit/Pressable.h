#pragma once

#include <QPointer>

#include <functional>

#include "app/ui/kit/KitWidget.h"

namespace vamsu::app {

// The one way an element of the kit takes taps: the child under the hand
// cursor, the tap action on a press and release inside, the secondary
// action on a secondary click, and while pressed the child faded to 0.55
// (90 ms each way). Without either action the child is shown unchanged and
// takes no pointer.
class Pressable : public KitWidget {
  Q_OBJECT

 public:
  static constexpr double kPressedOpacity = 0.55;
  static constexpr int kFadeMs = 90;

  Pressable(QWidget* child, std::function<void()> onTap, QWidget* parent = nullptr,
            std::function<void()> onSecondary = {});

  QWidget* child() const { return child_; }
  void setOnTap(std::function<void()> onTap);
  bool tappable() const { return bool(onTap_) || bool(onSecondary_); }
  bool pressed() const { return pressed_; }
  // The child's opacity now (it moves over 90 ms after a press or release).
  double opacity() const { return fade_.value(); }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void setPressed(bool pressed);
  void showOpacity();
  void followActions();

  QWidget* child_;
  std::function<void()> onTap_;
  std::function<void()> onSecondary_;
  bool pressed_ = false;
  KitAnimation fade_;
};

}  // namespace vamsu::app
