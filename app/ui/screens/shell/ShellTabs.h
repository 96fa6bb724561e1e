#pragma once

#include <QString>

#include <optional>
#include <vector>

#include "app/data/study/StudyRows.h"
#include "app/ui/paint/AppIcons.h"

namespace vamsu::app::shell {

// The tab ids, which are also the slots of the shell's page stack.
inline constexpr int kOverview = 0;
inline constexpr int kFocus = 2;
inline constexpr int kSettings = 4;
inline constexpr int kTabCount = 5;

struct Tab {
  int id = 0;
  QString title;
  AppIcons icon = AppIcons::merk;
};

// The tab bar's and the side column's tabs in the current language: the
// overview, focus and settings in the focus form; the study form's five
// (Dutch only) otherwise.
std::vector<Tab> phoneTabs(bool focusOnly);
// The sidebar's, the rail's and the menu's tabs: the overview in the focus
// form; the study tabs otherwise.
std::vector<Tab> sideTabs(bool focusOnly);

// The first tab from the start switch: 1 for 0 (it falls back to the
// overview after the first frame), 2, 3 and 4 as they are, else 0.
int startTabOf(std::optional<int> value);

// The first position of `id` among `tabs`, else -1.
int positionOf(const std::vector<Tab>& tabs, int id);

// What a key press asks of the shell.
struct KeyAsk {
  enum class Kind { None, Search, NewTask, Tab } kind = Kind::None;
  int tab = -1;  // the id to select, for Tab
};
struct KeyPress {
  int key = 0;          // Qt::Key
  bool repeat = false;
  bool control = false; // the command key of this platform
  bool shift = false, alt = false, meta = false;
};
// Only a first press with the command key alone counts; the digits 1 to 3
// pick a position among the side tabs.
KeyAsk keyAsk(const KeyPress& press, bool shellInFront, const std::vector<Tab>& sideTabs);

// The tab a horizontal swipe of `velocity` px/s selects, none when it does
// nothing: too slow, a page pushed, or no tab that way.
std::optional<int> swipeTarget(double velocity, bool pagePushed, const std::vector<Tab>& tabs, int selected);

// The start switches' choices. The first task whose title starts with
// `text`.
std::optional<Task> startTaskOf(const std::vector<Task>& tasks, const QString& text);
// The goal sheet's course among courses in sort order: the first with a
// weekly goal above 0, else the first; none without courses.
std::optional<Course> goalCourseOf(const std::vector<Course>& courses);
// The start sheets that open one of the lock's touch sheets.
bool isTouchSheetScene(const QString& name);

}  // namespace vamsu::app::shell
