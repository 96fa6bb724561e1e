#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include "app/core/Future.h"
#include "app/ui/kit/KitWidget.h"
#include "app/data/lockmodel/LockLabels.h"

namespace vamsu::app {

class CheckRow;
class FocusControl;
class FocusLengths;
class LockBridge;
class SettingRow;
class TimeRow;
class TimeWheel;
class SwitchRow;

// Changes the touching mode: asks for what it needs first (the permission,
// the apps to lock, a confirmation) and adopts the lock state answered.
Future<Done> chooseAppTap(QWidget* context, AppTapMode mode);

// The do-not-disturb link sheet belongs to do-not-disturb; its code installs
// the opener. Without one the row opens nothing.
void setDndLinkOpener(std::function<void(QWidget* context)> opener);

// The touching settings: how a session ends (until touch-out or a
// countdown with its time and the fixed option), how touching works, and
// the small lock switches.
class TikkenSheet : public KitWidget {
  Q_OBJECT

 public:
  // The time wheel's opening and closing.
  static constexpr int kWheelMs = 200;

  explicit TikkenSheet(bool openWheel, QWidget* parent = nullptr);
  ~TikkenSheet() override;

  bool wheelOpen() const { return wheelOpen_; }
  std::optional<int> pendingMinutes() const { return pendingMinutes_; }
  // The wheel's drawer as it opens or closes: its height share 0..1.
  double wheelShare() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class Drawer;

  bool shown() const;
  bool countsDown() const;
  int storedMinutes() const;
  void fill();
  void flushTime();
  void timeChanged(std::chrono::minutes value);
  void toggleTime();
  void mode(bool countdown);
  void setFixed(bool on);
  void setRemoval(bool on);
  void modeTapped(AppTapMode mode);
  void demoQuestion();

  FocusControl* focus_ = nullptr;
  FocusLengths* lengths_ = nullptr;
  LockBridge* lock_ = nullptr;
  std::optional<bool> pendingCountdown_;
  int inFlight_ = 0;
  std::optional<int> pendingMinutes_;
  std::optional<bool> pendingFixed_;
  std::optional<bool> pendingRemoval_;
  bool wheelOpen_;
  bool filling_ = false;

  QWidget* frame_ = nullptr;
  QWidget* held_ = nullptr;
  CheckRow* untilRow_ = nullptr;
  CheckRow* countRow_ = nullptr;
  QWidget* countGroup_ = nullptr;
  TimeRow* timeRow_ = nullptr;
  Drawer* drawer_ = nullptr;
  SwitchRow* fixed_ = nullptr;
  CheckRow* modeRows_[3] = {};
  QWidget* dndHolder_ = nullptr;
  SettingRow* dndRow_ = nullptr;
  SwitchRow* removal_ = nullptr;
};

}  // namespace vamsu::app
