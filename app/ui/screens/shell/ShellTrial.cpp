#include "app/ui/screens/shell/ShellTrial.h"

#include <QWidget>

#include <algorithm>
#include <memory>

#include "app/core/Bound.h"
#include "app/core/RunModes.h"
#include "app/data/focusmodel/Moment.h"
#include "app/data/lockmodel/StagedState.h"
#include "app/data/store/StudyTables.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/ui/base/StoreScope.h"

namespace vamsu::app::shell {
namespace {

// The chosen focus course, else the one with the most minutes, and its
// first open task.
std::pair<std::optional<Course>, std::optional<Task>> trialCourse(const QWidget* shell) {
  const StudyTables& tables = StoreScope::read<StudyTables>(shell);
  std::optional<Course> course = StoreScope::read<FocusControl>(shell).chosenFocusCourse();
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
    });
  });
  (*attempt)();
  // The timer holds the next attempt; the first keeps the chain alive.
  StoreScope::timers(shell).start(std::chrono::milliseconds(5100), [attempt] {});
}

}  // namespace vamsu::app::shell
