#pragma once

#include <QPointer>
#include <QStackedWidget>

#include <array>
#include <functional>
#include <memory>

#include "app/ui/kit/KitWidget.h"

class QKeyEvent;

namespace vamsu::app {

class PageStack;
struct MenuShell;

namespace shell {

class MacSidebar;
class TabBar;
class Sidebar;
class Rail;

// What the shell asks of parent mode, which its own code installs: lock
// it again when the settings are left. Without it nothing happens.
void setParentModeLock(std::function<void()> lock);

// The app's frame once a programme exists: the pages of the tabs in one
// page stack that course pages are pushed onto, reached through a side
// column, a floating tab bar, a sidebar or a rail as the window's width
// says, with the keyboard shortcuts and the menu model of the menu bar.
class Shell : public KitWidget {
  Q_OBJECT

 public:
  // How the pages are reached, by the first rule that holds.
  enum class Frame {
    MacSide = 1,   // wide, this computer's lock in use: the side column
    PadBar = 2,    // wide, tablet form: the tab bar below the pages
    PhoneBar = 3,  // narrow: the floating tab bar, swipes between tabs
    Side = 4,      // wide otherwise (tests only): the sidebar or the rail
  };

  explicit Shell(QWidget* parent);
  ~Shell() override;

  int tab() const { return tab_; }
  Frame frame() const { return frame_; }
  // Selects a tab: leaving the settings locks parent mode; a pushed page is
  // popped; the tab shown again without a pushed page scrolls to its top.
  void select(int id);
  // Opens the settings as a sheet over the app.
  void settings();
  // Opens the sheet or step a run names to show first (`VAMSU_BLAD`), after
  // the same waits as at the start.
  void openStartSheet(const QString& name);

  PageStack* pages() const { return pages_; }
  QWidget* slot(int id) const { return slots_[static_cast<std::size_t>(id)]; }
  QWidget* bar() const;
  // The shell's own route is the top one: no sheet or dialog above it.
  bool routeCurrent() const { return routeCurrent_; }
  // Course ids handed to the tree shapes' background work, in total.
  int shapeAsks() const { return shapeAsks_; }

  // Every shell build switches to the focus form.
  static bool focusOnly();
  // How many shells are alive.
  static int live();

 signals:
  void tabChanged(int id);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void themeChanged() override;

 private:
  void setTab(int id);
  void fillSlot(int id);
  void followRoutes();
  void rebuild();
  void arrange();
  void place();
  void publishMenu();
  bool onKey(QKeyEvent* event);
  void swipe(QObject* watched, QEvent* event);
  void scrollToTop(int id);
  void startSwitches();

  int tab_;
  Frame frame_ = Frame::PhoneBar;
  bool routeCurrent_ = true;
  bool built_ = false;
  bool stepsShown_ = false;
  bool dying_ = false;
  int shapeAsks_ = 0;
  std::array<QWidget*, 5> slots_{};
  QStackedWidget* slotStack_ = nullptr;
  PageStack* pages_ = nullptr;
  QPointer<QWidget> side_;
  QPointer<QObject> followed_;
  QPointer<TabBar> tabBar_;
  std::shared_ptr<const MenuShell> menu_;
  // The drag of a swipe: where and when it was, in its last moves.
  struct Sample {
    double x;
    quint64 at;
  };
  std::vector<Sample> drag_;
  bool dragging_ = false;
  double dragStartY_ = 0;
  std::unique_ptr<KitAnimation> scroll_;
};

}  // namespace shell
}  // namespace vamsu::app
