#pragma once

#include <QObject>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/Future.h"
#include "app/data/study/StudyRows.h"
#include "platform/json/JsonFwd.h"

namespace vamsu::app {

class FocusChoice;
class FocusControl;
class LockBridge;
class StudyFigures;
class StudyTables;

using WeekGoal = std::function<std::optional<std::int64_t>()>;

// The courses a home-screen widget offers: the first 12 by sort, then the
// default focus course and this device's session's course when missing.
std::vector<Course> widgetCourses(const StudyFigures& figures, const FocusChoice& choice, const FocusControl& focus);
// One {"id", "licht", "donker"} per course of `widgetCourses`.
Json courseBlock(const StudyFigures& figures, const FocusChoice& choice, const FocusControl& focus);
// Touching in with a touchpoint is possible now.
bool widgetCanTap(const LockBridge& lock);
// The widget's JSON object: this week's minutes per day, the weekly goal,
// the next tests and the course colours.
Json widgetData(const StudyTables& study, const StudyFigures& figures, const FocusChoice& choice,
                const FocusControl& focus, const LockBridge& lock, const WeekGoal& goal);

// Hands the widget's data to a home-screen widget ("zet" on
// "vamsu/widget"). This platform has no home-screen widgets: `attach` does
// nothing and nothing is ever sent. It reads the study's tables and
// figures, the focus side with its course choice, and the lock state.
class WidgetSync : public QObject {
  Q_OBJECT

 public:
  WidgetSync(const StudyTables& study, const StudyFigures& figures, const FocusChoice& choice,
             const FocusControl& focus, const LockBridge& lock, WeekGoal goal, QObject* parent = nullptr);

  void attach();
  void detach();
  Future<Done> push();

 private:
  Future<Done> send();

  const StudyTables& study_;
  const StudyFigures& figures_;
  const FocusChoice& choice_;
  const FocusControl& focus_;
  const LockBridge& lock_;
  WeekGoal goal_;
  bool attached_ = false;
  std::optional<std::string> accepted_;
  Future<Done> chain_ = done();
};

}  // namespace vamsu::app
