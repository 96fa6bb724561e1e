#pragma once

#include <QMainWindow>
#include <QProcessEnvironment>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "platform/time/TimerSource.h"

namespace vamsu {
class Clock;
class DesktopPin;
class FileManager;
class Messenger;
class MonotonicClock;
class NotificationCenter;
class PreferenceStore;
class RecordStore;
class SecretStore;
class SleepClock;
class StatusTray;
class UserAttention;
}  // namespace vamsu

namespace vamsu::platform {
class TextScale;
}

namespace vamsu::lock {
class ZuveziCore;
class ZuveziPlanning;
}  // namespace vamsu::lock

namespace vamsu::host {

class ComeBackSignal;
class FocusCloud;
class MacTikCamera;
class LiveFocusChannel;
class LoginItem;
class MacZuvezi;
class MenuBar;

// What the window's start-up wires itself to.
struct HostServices {
  Messenger& messenger;
  PreferenceStore& standardPreferences;
  SecretStore& secrets;
  std::string bundleId;
  // The user's cloud records; the cloud folder's own store when none.
  RecordStore* records = nullptr;
  TimerSource* timers = &TimerSource::system();
  Clock* clock = nullptr;            // the system's when none
  const SleepClock* sleep = nullptr;  // this machine's when none
  // What the camera touch measures its intervals on; the system's when none.
  const MonotonicClock* monotonic = nullptr;
  // The desktop's services; the real ones when none is given.
  FileManager* files = nullptr;
  StatusTray* tray = nullptr;
  DesktopPin* pin = nullptr;
  UserAttention* attention = nullptr;
  // The lock engine and the planning it was made with, and the
  // notification centre of its signals; the process's own and the
  // desktop's when none.
  lock::ZuveziCore* lockCore = nullptr;
  lock::ZuveziPlanning* lockPlanning = nullptr;
  NotificationCenter* notifications = nullptr;
  // The text scale the pages take, which the menu bar and its menus take
  // too; none: 1.
  platform::TextScale* textScale = nullptr;
};

// The one main window. It hosts App in its content view and, when it is made,
// sets itself up in a fixed order: content, appearance, title and size,
// photo mode or saved frame, then the channels the executable serves. It is
// hidden, never destroyed, when the user closes it.
class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  static constexpr const char* kFrameKey = "VamsuMainWindow";
  static constexpr int kMinWidth = 390, kMinHeight = 620;
  static constexpr int kFirstWidth = 1200, kFirstHeight = 800;
  // A screenshot window is sized once more after it has been placed.
  static constexpr std::chrono::milliseconds kPhotoResize{400};
  // Moves and resizes are saved once they have settled.
  static constexpr std::chrono::milliseconds kFrameSave{300};

  MainWindow(HostServices services, const QProcessEnvironment& env, QWidget* parent = nullptr);
  ~MainWindow() override;

  // The view App draws into.
  QWidget* contentView() const { return content_; }

  bool inPhotoMode() const { return photo_; }

  // The size of the content view, the menu bar not counted.
  void setContentSize(const QSize& size);

  // Shows the window, un-minimises it and makes it the active window.
  void bringForward();

  // Puts a look on the window ("licht", "donker", or the system's).
  void applyLook(const std::optional<QString>& look);

  // The menu bar channel with the status item and the floating panel; none
  // in photo mode.
  MenuBar* menuBarChannel() const { return menuBar_.get(); }
  FocusCloud& focusCloud() const { return *cloud_; }
  // The camera touch that the lock channel makes its touches with.
  MacTikCamera& touchCamera() const { return *camera_; }

 protected:
  void changeEvent(QEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void followAppearance();
  void buildMenus();
  void registerChannels(const QProcessEnvironment& env);
  void saveFrameSoon();
  void saveFrame();

  HostServices services_;
  std::unique_ptr<RecordStore> ownRecords_;
  std::unique_ptr<FileManager> ownFiles_;
  std::unique_ptr<StatusTray> ownTray_;
  std::unique_ptr<DesktopPin> ownPin_;
  std::unique_ptr<UserAttention> ownAttention_;
  std::unique_ptr<LoginItem> loginItem_;
  std::unique_ptr<MacZuvezi> lockChannel_;
  std::unique_ptr<MacTikCamera> camera_;
  std::unique_ptr<FocusCloud> cloud_;
  std::unique_ptr<LiveFocusChannel> liveFocus_;
  std::unique_ptr<ComeBackSignal> comeBack_;
  std::unique_ptr<MenuBar> menuBar_;
  QWidget* content_ = nullptr;
  std::optional<QString> storedLook_;
  bool photo_ = false;
  bool restoringFrame_ = false;
  TimerId photoResize_ = 0;
  TimerId frameSave_ = 0;
};

}  // namespace vamsu::host
