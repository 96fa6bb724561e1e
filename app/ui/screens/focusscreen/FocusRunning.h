#pragma once

#include <QPointer>

#include "app/ui/kit/KitWidget.h"
#include "app/ui/screens/focusscreen/FocusRunningActions.h"

namespace vamsu::app {

class FocusCardFrame;
class FocusCoursePills;
class FocusModeToggle;
class FocusPill;
class FocusQuietAction;
class FocusRoundButton;
class FocusSlot;
class KitLabel;

// The dark running page of the focus tab: the live card of this device's
// session, or of a routine lock, that hushes when left alone. Always dark,
// whatever the app's look. Its pieces stay and take the values of each
// store tick; only pieces whose values changed repaint.
class FocusRunning : public KitWidget {
  Q_OBJECT

 public:
  explicit FocusRunning(QWidget* parent);

  FocusCardFrame* frame() const { return frame_; }
  FocusRunningActions& actions() { return actions_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fill();
  void fillTrailing(const FocusTimerParts& parts);
  void fillPills(const FocusTimerParts& parts);
  void fillButton(const FocusTimerParts& parts);

  FocusCardFrame* frame_;
  FocusSlot* visual_;
  KitLabel* clock_;
  QPointer<FocusQuietAction> emergency_;
  QPointer<FocusPill> lock_;
  QPointer<FocusCoursePills> coursePills_;
  QPointer<FocusModeToggle> mode_;
  QPointer<FocusRoundButton> button_;
  FocusRunningActions actions_;
};

}  // namespace vamsu::app
