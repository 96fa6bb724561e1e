#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "app/data/focusmodel/HoursTexts.h"
#include "app/data/study/StudyRows.h"
#include "app/ui/kit/KitWidget.h"

class QMenu;
class QVBoxLayout;

namespace vamsu::app {

class KitLabel;
class PaceBar;
class Pressable;

namespace tree {
class CourseTree;
}

namespace overview {

// One activity of the overview: its tree (or a dot without trees), its
// name, its focus time against its weekly goal and the goal's bar; a tap
// opens its course page.
class ActivityRow : public KitWidget {
  Q_OBJECT

 public:
  ActivityRow(const Course& course, std::int64_t minutes, bool week, QWidget* parent = nullptr);

  const Course& course() const { return course_; }
  const ActivityHours& hours() const { return hours_; }
  // New minutes, view or course values; only the pieces that changed repaint.
  void set(const Course& course, std::int64_t minutes, bool week);
  // The tree (or the dot, with trees off) again; without `always` only
  // while a session grows it or has just stopped.
  void growTree(bool always);
  // Whether a running session adds to this row's tree now.
  bool live() const { return live_; }
  tree::CourseTree* tree() const { return tree_; }
  PaceBar* bar() const { return bar_; }
  Pressable* pressable() const { return press_; }

 private:
  void fillLead();
  void announce();

  Course course_;
  ActivityHours hours_;
  bool live_ = false;
  QWidget* lead_;
  tree::CourseTree* tree_ = nullptr;
  QWidget* dot_ = nullptr;
  KitLabel* name_;
  KitLabel* value_;
  QWidget* barGap_;
  PaceBar* bar_;
  Pressable* press_;
};

// The focus time of each activity, this week or of all time (one choice for
// the whole run), with the week's total and its change against last week.
class HoursSection : public KitWidget {
  Q_OBJECT

 public:
  HoursSection(std::function<void()> onAdd, QWidget* parent = nullptr);

  // The run's choice: all time instead of this week.
  static bool allTime();
  static void setAllTime(bool allTime);

  const std::vector<ActivityRow*>& rows() const { return rows_; }
  Pressable* choice() const { return choice_; }
  // The menu of the choice while it is open.
  QMenu* menu() const { return menu_; }
  KitLabel* total() const { return total_; }
  // The week's change, none when it shows none.
  std::optional<QString> change() const { return change_; }
  QWidget* totalLine() const;
  QWidget* empty() const { return empty_; }

 private:
  class TotalLine;

  void fill();
  void fillHeader();
  void tick();
  void openMenu();
  void rebuildRows(const std::vector<Course>& courses);

  std::function<void()> onAdd_;
  KitLabel* title_;
  Pressable* choice_;
  QMenu* menu_ = nullptr;
  TotalLine* totalLine_;
  KitLabel* total_ = nullptr;
  std::optional<QString> change_;
  QWidget* body_;
  QVBoxLayout* list_;
  QWidget* empty_;
  std::vector<ActivityRow*> rows_;
  std::vector<QWidget*> lines_;
  std::int64_t headerMinute_ = -1;
};

}  // namespace overview
}  // namespace vamsu::app
