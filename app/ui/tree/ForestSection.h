#pragma once

#include <QPoint>
#include <QSet>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/data/study/StudyRows.h"
#include "app/data/tree/TreeState.h"
#include "app/ui/kit/KitWidget.h"
#include "app/ui/tree/MeadowEase.h"

namespace vamsu {
class Clock;
}

namespace vamsu::app {
class StudyFigures;
class KitLabel;
}  // namespace vamsu::app

namespace vamsu::app::tree {

class CourseTree;

// One placed tree of the forest.
struct ForestSpot {
  int index = 0;  // in the course order
  int row = 0;    // 0 back, 1 middle, 2 front
  double x = 0;   // centre in the scene
  double size = 0;
  double base = 0;  // height of its foot above the scene's bottom

  // The haze of its row: the back row hazier than the middle, the front
  // row clear.
  double haze() const { return row == 0 ? 0.18 : row == 1 ? 0.07 : 0.0; }
  // Where its tree's box stands in a scene `height` high.
  QPoint treeAt(double height) const;
};

// Where the trees of the forest stand in a scene `width` wide: three depth
// rows, the row squeezed when the trees need more than it has, the gap left
// shared out, and a jitter from each tree's key.
struct ForestPlan {
  double a = 220;  // scene height
  double B = 0;    // base tree size
  double d = 0;    // row width
  double L = 0;    // row left
  std::vector<ForestSpot> spots;  // back row first

  static ForestPlan of(const std::vector<QString>& ids, const std::vector<TreeState>& states, double width,
                       bool wide);
  // The scene of `count` trees without their spots, which need the shapes.
  static ForestPlan frame(int count, double width, bool wide);
  // The scene's height with the sky band above the trees.
  double stackHeight(bool wide) const { return (wide ? 60 : 52) + a; }
};

// The forest block of the focus overview: one tree per course on three rows
// of hills under the sky, the meadow in front, a tap on a tree to see a line
// about its course.
class ForestSection : public KitWidget {
  Q_OBJECT

 public:
  // `year`: only courses of that study year; `header`: the heading above.
  explicit ForestSection(std::optional<int> year = std::nullopt, bool header = false, QWidget* parent = nullptr);
  ~ForestSection() override;

  // The clock and timers to run on, instead of the store's.
  void useTime(Clock& clock, TimerSource& timers);

  const std::optional<QString>& picked() const { return picked_; }
  const ForestPlan& plan() const { return plan_; }
  const std::vector<Course>& courses() const { return courses_; }
  CourseTree* treeOf(const QString& courseId) const;
  bool ticking() const { return ticker_ != 0; }
  const MeadowEase& meadow() const { return meadow_; }
  QWidget* scene() const;
  // Reads the store again and places the trees.
  void fill();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void themeChanged() override;

 private:
  class Scene;
  class Tap;
  struct Tree;

  void place();
  void pick(const std::optional<QString>& id);
  void fillPicked();
  void fade();
  void sync();
  void tick();
  double elapsed() const;
  Clock& clock() const;
  TimerSource& timers() const;
  QString minutesText(const Course& course) const;

  std::optional<int> year_;
  Clock* clockOverride_ = nullptr;
  TimerSource* timersOverride_ = nullptr;
  TimerSource* timersUsed_ = nullptr;
  const StudyFigures* store_ = nullptr;

  std::vector<Course> courses_;
  std::vector<TreeState> states_;
  ForestPlan plan_;
  // The page's column inside the section, when it is laid across the
  // page's side margins: the plan stands in it.
  int columnLeft_ = 0;
  int columnRight_ = 0;
  bool empty_ = true;
  // The tree whose shape the forest waits for, and those it waited for
  // once (a failed background build is then done on first use).
  std::optional<QString> awaiting_;
  QSet<QString> awaited_;
  std::optional<QString> picked_;

  Scene* scene_ = nullptr;
  Tap* beside_ = nullptr;
  std::map<QString, std::unique_ptr<Tree>> trees_;
  QWidget* pickedBox_ = nullptr;
  QWidget* pickedRow_ = nullptr;
  QWidget* pickedDot_ = nullptr;
  KitLabel* pickedName_ = nullptr;
  KitLabel* pickedMinutes_ = nullptr;
  KitLabel* pickedGrade_ = nullptr;
  std::unique_ptr<KitAnimation> pickedHeight_;

  MeadowEase meadow_;
  std::vector<double> weights_;
  std::vector<std::optional<QColor>> colours_;
  int ticker_ = 0;
  std::int64_t tickerStart_ = 0;
  double clock_ = 0;
  double lastRebuild_ = 0;
  bool hasSession_ = false;
  bool shown_ = false;
};

}  // namespace vamsu::app::tree
