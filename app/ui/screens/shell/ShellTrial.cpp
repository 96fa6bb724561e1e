#include "app/ui/screens/shell/ShellTrial.h"

#include <QWidget>

#include <algorithm>
#include <map>
#include <memory>

#include "app/core/Bound.h"
#include "app/core/RunModes.h"
#include "app/data/focusmodel/Moment.h"
#include "app/data/lockmodel/StagedState.h"
#include "app/data/store/StudyTables.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/focus/FocusChoice.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/ui/base/StoreScope.h"
#include "app/data/lockmodel/ZuveziTap.h"
#include "app/ui/kit/TikMoment.h"

namespace vamsu::app::shell {
namespace {

// The chosen focus course, else the one with the most minutes, and its
// first open task.
std::pair<std::optional<Course>, std::optional<Task>> trialCourse(const QWidget* shell) {
  const StudyTables& tables = StoreScope::read<StudyTables>(shell);
  std::optional<Course> course = StoreScope::read<FocusChoice>(shell).chosenFocusCourse();
  if (!course) {
    const auto minutes = StoreScope::read<StudyFigures>(shell).minutesAllTime();
    std::int64_t best = -1;
    for (const Course& c : *tables.courses()) {
      const auto it = minutes.find(c.id);
      const std::int64_t m = it == minutes.end() ? 0 : it->second;
      if (m > best) {
        best = m;
        course = c;
      }
    }
  }
  std::optional<Task> task;
  if (course) {
    for (const Task& t : *tables.tasks()) {
      if (t.done || t.courseId != course->id) continue;
      task = t;
      break;
    }
  }
  return {course, task};
}

// The touch moment some scenes show over the staged focus: its outcome and
// when it comes.
void showTrialMoment(QWidget* shell, const QString& scene, const std::optional<Course>& course) {
  static const std::map<QString, std::pair<QString, int>> moments{
      {QStringLiteral("aan"), {QStringLiteral("aan"), 1000}},       {QStringLiteral("timer"), {QStringLiteral("timer"), 400}},
      {QStringLiteral("wacht"), {QStringLiteral("wacht"), 400}},    {QStringLiteral("nog"), {QStringLiteral("slot"), 1800}},
      {QStringLiteral("uit"), {QStringLiteral("gestopt"), 1800}},   {QStringLiteral("kiezen"), {QStringLiteral("kiezen"), 1800}},
  };
  const auto it = moments.find(scene);
  if (it == moments.end()) return;
  const QString outcome = it->second.first;
  std::optional<QString> name;
  if (course) name = course->name;
  StoreScope::timers(shell).start(std::chrono::milliseconds(it->second.second), bound(shell, [shell, outcome, name] {
    TikMoment* moment = TikMoment::instance();
    if (!moment) return;
    ZuveziTap tap;
    tap.at = StoreScope::clock(shell).nowMillis();
    tap.outcome = outcome;
    tap.course = name;
    tap.locked = outcome == QStringLiteral("aan");
    if (outcome == QStringLiteral("slot")) tap.minutes = 12;
    if (outcome == QStringLiteral("gestopt")) tap.minutes = 25;
    moment->show(shell, tap, true);
  }));
}

}  // namespace

void stageFocusTrial(QWidget* shell, const QString& scene) {
  // Waits for the study, every 100 ms, at most 50 times; the timers hold
  // the attempts, each bound to the shell.
  auto tries = std::make_shared<int>(0);
  auto attempt = std::make_shared<std::function<void()>>();
  *attempt = bound(shell, [shell, scene, tries, weak = std::weak_ptr<std::function<void()>>(attempt)] {
    if (!StoreScope::read<StudyTables>(shell).loaded()) {
      if (++*tries >= 50) return;
      if (auto again = weak.lock()) {
        StoreScope::timers(shell).start(std::chrono::milliseconds(100), [again] { (*again)(); });
      }
      return;
    }
    // The load reads the real lock state; the staged one goes over it once
    // that read is in.
    LockBridge& lock = StoreScope::read<LockBridge>(shell);
    lock.refreshZuvezi().listen(shell, [shell, scene, &lock](const Done*, std::exception_ptr) {
      const auto [course, task] = trialCourse(shell);
      lock.setZuvezi(stagedLockState(scene, StoreScope::clock(shell).nowMillis(), course, task, startAppTap()));
      showTrialMoment(shell, scene, course);
    });
  });
  (*attempt)();
  // The timer holds the next attempt; the first keeps the chain alive.
  StoreScope::timers(shell).start(std::chrono::milliseconds(5100), [attempt] {});
}

}  // namespace vamsu::app::shell
