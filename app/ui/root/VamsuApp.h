#pragma once

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/ui/root/AppContainer.h"
#include "app/data/lockmodel/ZuveziTap.h"
#include "platform/time/Clock.h"
#include "platform/time/TimerSource.h"
#include "platform/wake/SleepClock.h"

namespace vamsu::platform {
class TextScale;
}

namespace vamsu::app {

class AppLifecycle;
class AppStore;
class AppUpdate;
class AppUpdateView;
class FileMemory;
class LiveFocusSync;
class LocalBackend;
class MenuBarFeed;
class MenuBarLook;
class MenuBarMenu;
class SnackBarHost;
class StoreScope;

// The machine as the root sees it; tests put fakes in.
struct RootServices {
  Clock* clock = &Clock::system();
  TimerSource* timers = &TimerSource::system();
  const SleepClock* sleep = &SleepClock::system();
  std::function<QStringList()> languages = systemLanguages;
  // The desktop's text scale, followed while the app runs; none: 1.
  platform::TextScale* textScale = nullptr;
};

// The root of App: owns the store, hands it to every screen, shows the
// first screen the store calls for, shows store errors in the error line of
// the sheet the user looks at (else as snack bars) and removals as snack
// bars, wakes the store when the app comes back, and tears all of it down
// in order.
class ParentTouch;

class VamsuApp : public AppContainer {
  Q_OBJECT

 public:
  static constexpr std::chrono::seconds kErrorShown{4};
  static constexpr std::chrono::seconds kRemovalShown{5};

  VamsuApp(std::shared_ptr<LocalBackend> backend, FileMemory& memory, std::optional<ZuveziTap> tap,
           std::unique_ptr<ThemeSetting> look, QWidget* parent = nullptr, RootServices services = {});
  ~VamsuApp() override;

  LocalBackend& backend() const { return *backend_; }
  FileMemory& memory() const { return memory_; }
  AppStore& store() const { return *store_; }
  // The touch that launched the app, as the lock core told it.
  const std::optional<ZuveziTap>& tap() const { return tap_; }
  SnackBarHost& snackBars() const { return *snackBars_; }
  AppLifecycle& lifecycle() const { return *lifecycle_; }

  // Starts telling the executable the look in effect (not in screenshot
  // runs, which have no menu bar).
  void attachMenuBar();

 protected:
  QWidget* makePage(QWidget* parent) override;

 private:
  void followParentMode();
  bool parentMails_ = false;
  void wake();
  void showError();
  void showRemoved();
  // Makes the live-focus sync once the study is loaded with the cloud sync
  // on, and ends it for the run when either goes.
  void followLiveFocus();
  void stopWatchingLiveFocus();
  void checkUpdate();
  static bool updateLooks();

  std::shared_ptr<LocalBackend> backend_;
  FileMemory& memory_;
  std::optional<ZuveziTap> tap_;
  RootServices services_;
  std::unique_ptr<AppStore> store_;
  std::unique_ptr<ParentTouch> parentTouch_;
  StoreScope* scope_ = nullptr;
  SnackBarHost* snackBars_ = nullptr;
  std::unique_ptr<AppLifecycle> lifecycle_;
  MenuBarLook* menuBar_ = nullptr;
  MenuBarMenu* menuBarMenu_ = nullptr;
  MenuBarFeed* menuBarFeed_ = nullptr;
  LiveFocusSync* liveFocus_ = nullptr;
  AppUpdate* update_ = nullptr;
  AppUpdateView* updateView_ = nullptr;
  QList<QMetaObject::Connection> liveFocusWatch_;
};

}  // namespace vamsu::app
