#pragma once

#include <QPointer>

#include <functional>
#include <vector>

#include "app/ui/kit/KitWidget.h"
#include "app/ui/screens/shell/ShellTabs.h"

namespace vamsu::app {
class Capsule;
class Pressable;
namespace tree {
class CourseTree;
}
}  // namespace vamsu::app

namespace vamsu::app::shell {

using Select = std::function<void(int id)>;

// A button of the side column: a disc with the tab's icon and its title,
// 64 high; hover and selection fade its background in over 180 ms.
class MacSideButton : public KitWidget {
  Q_OBJECT

 public:
  MacSideButton(const Tab& tab, bool focus, std::function<void()> onTap, QWidget* parent = nullptr);
  void setSelected(bool selected);
  bool selected() const { return selected_; }
  bool hovered() const { return hover_; }
  QSize sizeHint() const override { return {260, 64}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  Tab tab_;
  bool focus_;
  bool selected_ = false;
  bool hover_ = false;
  std::function<void()> onTap_;
  KitAnimation fill_;
};

// The running course's tree, as big as the room left allows (none below
// 96), faded across when the course changes.
class SideTree : public KitWidget {
  Q_OBJECT

 public:
  explicit SideTree(QWidget* parent = nullptr);
  // The tree on show, none without one.
  tree::CourseTree* tree() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fill();

  QPointer<QWidget> tree_;
  QPointer<QWidget> leaving_;
  std::unique_ptr<KitAnimation> fade_;
};

// The side column of a wide window: the logo, a button per tab and the
// running course's tree.
class MacSidebar : public KitWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 300;
  MacSidebar(int selected, Select onSelect, QWidget* parent = nullptr);
  void setSelected(int id);
  const std::vector<MacSideButton*>& buttons() const { return buttons_; }
  SideTree* sideTree() const { return tree_; }
  QSize sizeHint() const override { return {kWidth, 600}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<MacSideButton*> buttons_;
  std::vector<int> ids_;
  SideTree* tree_;
};

// The floating tab bar: a frosted pill with a round focus button in the
// middle; the tablet form shows titles under larger icons.
class TabBar : public KitWidget {
  Q_OBJECT

 public:
  TabBar(int selected, Select onSelect, bool pad, QWidget* parent = nullptr);
  void setSelected(int id);
  void setDark(bool dark);
  bool dark() const { return dark_; }
  bool pad() const { return pad_; }
  // Where the bar goes in a frame of `frame` (the shell's rectangle).
  QRect placeIn(const QRect& frame) const;
  Pressable* item(int id) const;
  Capsule* capsule() const { return capsule_; }
  // The bar's opacity now (it fades while the dark page hushes).
  double shownOpacity() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void layoutItems();
  void follow();
  bool hushed() const;

  int selected_;
  Select onSelect_;
  bool pad_;
  bool dark_ = false;
  Capsule* capsule_;
  std::vector<std::pair<int, Pressable*>> items_;
  QPointer<QWidget> light_;
};

// The sidebar of a wide window in tests: the tabs, the mini focus card,
// the running tree and the settings.
class Sidebar : public KitWidget {
  Q_OBJECT

 public:
  Sidebar(int selected, Select onSelect, std::function<void()> onSettings, QWidget* parent = nullptr);
  void setSelected(int id);
  QSize sizeHint() const override { return {232, 600}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<std::pair<int, QWidget*>> items_;
};

// The rail of a narrower wide window in tests.
class Rail : public KitWidget {
  Q_OBJECT

 public:
  Rail(int selected, Select onSelect, std::function<void()> onSettings, QWidget* parent = nullptr);
  void setSelected(int id);
  QSize sizeHint() const override { return {84, 600}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<std::pair<int, QWidget*>> items_;
};

}  // namespace vamsu::app::shell
