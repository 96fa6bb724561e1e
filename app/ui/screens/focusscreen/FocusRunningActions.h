#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

#include "app/ui/focusparts/FocusTimerParts.h"
#include "platform/time/TimerSource.h"

namespace vamsu::app {

class FocusControl;
class KitAnimation;

// The actions of a running dark face, shared by the dark running page and
// the landscape page: the lock with its pulse and 1200 ms flash, the
// emergency stop, and the card's pieces for this moment. One busy flag
// keeps a second press from starting a second call while one runs.
class FocusRunningActions {
 public:
  static constexpr int kPulseMs = 420;
  static constexpr int kFlashMs = 1200;

  // `rebuild` runs when the pulse or the flash changed what the face shows.
  FocusRunningActions(QWidget* owner, std::function<void()> rebuild);
  ~FocusRunningActions();
  FocusRunningActions(const FocusRunningActions&) = delete;
  FocusRunningActions& operator=(const FocusRunningActions&) = delete;

  FocusTimerParts partsOf(QWidget* context, FocusControl& store);
  void lock();
  void emergency();

  bool busy() const { return busy_; }
  bool flash() const { return flash_; }
  double pulse() const;

 private:
  QPointer<QWidget> owner_;
  std::function<void()> rebuild_;
  std::unique_ptr<KitAnimation> pulse_;
  bool flash_ = false;
  TimerSource* timers_ = nullptr;
  TimerId flashTimer_ = 0;
  bool busy_ = false;
};

}  // namespace vamsu::app
