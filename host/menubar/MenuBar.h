#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <string>

#include "platform/channels/Messenger.h"
#include "platform/desktop/StatusTray.h"
#include "platform/time/TimerSource.h"

class QAction;
class QMenu;

namespace vamsu {
class DesktopPin;
class PreferenceStore;
class UserAttention;
}  // namespace vamsu

namespace vamsu::host {

class FloatingFocus;
class FloatingPanel;
class MainWindow;

// Main menu items the menu bar channel drives, by their tag.
namespace menutag {
inline constexpr int kSettings = 1, kFocus = 2, kFloating = 3, kOpen = 4, kSearch = 10,
                     kNewTask = 11, kTabSeparator = 99, kFirstTab = 100;
}

struct MenuBarServices {
  Messenger& messenger;
  PreferenceStore& preferences;
  StatusTray& tray;
  UserAttention& attention;
  DesktopPin& pin;
  TimerSource& timers;
  bool trial = false;  // the panel's open state is neither read nor written
  QString appName = QStringLiteral("TIRLU");
};

// "vamsu/menubalk": App pushes its focus state, shell and tabs, look and the
// end of a block; this keeps the status item with the clock and its menu,
// the main menu's commands and tab items, and the floating panel, and sends
// the user's commands back to App without waiting for a reply.
class MenuBar : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* kOpenKey = "VamsuZwevendOpen";
  static constexpr const char* kFrameKey = "VamsuZwevend";
  static constexpr std::chrono::milliseconds kFrameSave{300};

  MenuBar(MainWindow& window, MenuBarServices services);
  ~MenuBar() override;

  // Installs the handler and reopens the panel when it was open at the last
  // quit (never in a trial run).
  void registerMenuBar();
  void handle(const std::string& method, const Json& arguments, const Responder& respond);

  // The status item as it was last shown; none before the first "toon".
  bool hasStatusItem() const { return statusMade_; }
  const StatusItemState& statusItem() const { return status_; }
  // Held while the status item shows a clock. The desktop has no app napping
  // to hold off and lets the machine sleep when idle, so nothing else
  // follows from it here.
  bool awake() const { return awake_; }

  FloatingFocus& floating() { return *floating_; }
  FloatingPanel* panel() const { return panel_.get(); }
  bool panelVisible() const;
  void setFloating(bool show);
  void toggleFloating();

  // The main menu.
  QAction* item(int tag) const;
  QMenu* viewMenu() const;
  const QStringList& tabs() const { return tabs_; }
  void menuCommand(int tag);
  // Enables, titles and checks the main menu's items from the state.
  void validateMenus();

  void startFocus();
  void stopFocus();
  void openApp();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showStatus(bool running, const QString& title, const QString& startLabel, bool canStart,
                  bool canStop);
  void pushStatus();
  void showMenu(const Json& map);
  void stayAwake(bool on);
  void send(const std::string& method, Json argument = Json());
  void placePanel();
  void saveFrameSoon();

  MainWindow& window_;
  MenuBarServices services_;
  bool registered_ = false;
  bool statusMade_ = false;
  StatusItemState status_;
  bool focusRunning_ = false;
  QString focusStartLabel_ = QStringLiteral("Start");
  bool focusCanStart_ = false;
  bool focusCanStop_ = false;
  QString title_;
  QStringList tabs_;
  int menuSelected_ = -1;
  bool menuShell_ = false;
  bool menuText_ = false;
  // Whether the shell's form has a search and a new task to open.
  bool menuSearch_ = true;
  bool menuNewTask_ = true;
  bool awake_ = false;
  std::unique_ptr<FloatingFocus> floating_;
  std::unique_ptr<FloatingPanel> panel_;
  TimerId frameSave_ = 0;
};

}  // namespace vamsu::host
