#pragma once

#include <QPointer>

#include <chrono>
#include <memory>
#include <optional>

#include "app/ui/kit/KitWidget.h"

namespace vamsu::app {

class FocusControl;
class FocusCardFrame;
class FocusCoursePills;
class FocusModeToggle;
class FocusRoundButton;
class FocusSlot;
class KitLabel;
class Pressable;

// The dark resting page of the focus tab while the lock core is in use and
// nothing runs: the timer mode, the course, the length clock with its time
// wheel, and a big "Tik aan". Always dark. A just-chosen mode or length
// shows until the store has it.
class FocusRest : public KitWidget {
  Q_OBJECT

 public:
  explicit FocusRest(QWidget* parent);
  ~FocusRest() override;

  FocusCardFrame* frame() const { return frame_; }
  bool picking() const { return picking_; }
  // The length may be picked: counting down, and lock settings not held.
  bool mayPick() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  class Pills;

  void fill();
  bool counting() const;
  int shown() const;
  void open();
  void done();
  void cancel();
  void left();
  void switchMode();
  void tapIn();

  FocusCardFrame* frame_;
  FocusSlot* visual_;
  KitLabel* clockText_;
  Pressable* clock_;
  Pills* pills_;
  FocusRoundButton* button_;
  QPointer<QWidget> picker_;

  bool picking_ = false;
  std::chrono::seconds wheel_{300};
  std::optional<int> pendingMinutes_;
  std::optional<bool> modeOverride_;
  int pendingSwitches_ = 0;
  TimerId sheetTimer_ = 0;
};

}  // namespace vamsu::app
