/*
 * Boils the current session, own first and mirrored otherwise, down to plain values that can be
 * compared from one tick to the next.
 */
#include "app/ui/screens/focusscreen/RunningBlock.h"

#include "app/data/store/focus/FocusChoice.h"
#include "app/data/store/focus/FocusControl.h"

namespace vamsu::app {

std::optional<RunningBlock> RunningBlock::of(const FocusControl& store, const FocusChoice& choice) {
  std::optional<FocusSession> session = store.ownSession();
  if (!session) session = store.mirroredSession();
  if (!session) return std::nullopt;
  const FocusView view = session->viewAt(store.focusNow());
  RunningBlock block;
  block.time = view.left.value_or(view.focus);
  block.progress = view.progress;
  block.paused = view.inPause;
  // An empty short name counts as missing, so the full name is used. A course the choice does not
  // know falls back to the name kept in the session.
  if (const std::optional<Course> course = choice.courseOf(session->courseId)) {
    block.caption = course->shortName && !course->shortName->isEmpty() ? *course->shortName : course->name;
  } else {
    block.caption = session->courseName;
  }
  return block;
}

}  // namespace vamsu::app
