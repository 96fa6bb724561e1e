/*
 * Settles which course and task a focus session takes and how long it counts down, and passes that
 * on to the lock core through Zuvezi. A choice is set in the fields, written to the device
 * settings, and then either sent as a plan or applied to the running session by moveSession. The
 * planned task and the last choice are not wiped at midnight; their getters compare the day with
 * today and ignore an older one. Changes of the countdown queue on settingsChain_, so they run one
 * after another, and watchOneOff puts the standard length back after a one-off.
 */
#include <algorithm>

#include "app/core/RunModes.h"
#include "app/data/focus/FocusRules.h"
#include "app/data/lock/Zuvezi.h"
#include "app/data/device/FileMemory.h"
#include "app/data/store/AppStore.h"
#include "app/data/study/StudyTime.h"
#include "app/l10n/AppLocalizations.h"
#include "platform/json/Json.h"

// Which course a session takes, the task planned for today, the plan told
// to the lock core, and the countdown and block lengths.
namespace vamsu::app {
namespace {

QString labelOf(const Course& course) {
  return course.shortName && !course.shortName->isEmpty() ? *course.shortName : course.name;
}

constexpr std::chrono::seconds kSwitchFor{120};

}  // namespace

std::optional<Course> AppStore::courseOf(const std::optional<QString>& id) const {
  if (!id) return std::nullopt;
  for (const Course& c : *courses_) {
    if (c.id == *id) return c;
  }
  return std::nullopt;
}

// Sorts a copy, so courses_ itself keeps its order; courses with the same sort value stay in that
// order among themselves.
std::vector<Course> AppStore::activeCourses() const {
  std::vector<Course> list(courses_->begin(), courses_->end());
  std::stable_sort(list.begin(), list.end(), [](const Course& a, const Course& b) { return a.sort < b.sort; });
  return list;
}

// Trimmed, lower-case names without duplicates, with the given word first: "Fokus" gives fokus,
// focus and "Focus" gives focus, fokus.
QStringList AppStore::focusNames(const QString& word) {
  QStringList names;
  for (const QString& name : {word, QStringLiteral("Focus"), QStringLiteral("Focus"), QStringLiteral("Focus"),
                              QStringLiteral("Fokus")}) {
    const QString plain = name.trimmed().toLower();
    if (!names.contains(plain)) names << plain;
  }
  return names;
}

std::optional<Course> AppStore::namedFocus() const {
  const QString word = currentLang() == Lang::De ? QStringLiteral("Fokus") : QStringLiteral("Focus");
  // The names form the outer loop, so a course called by the current language's word wins over one
  // listed earlier under the other spelling.
  for (const QString& name : focusNames(word)) {
    for (const Course& c : *courses_) {
      if (c.name.trimmed().toLower() == name) return c;
    }
  }
  return std::nullopt;
}

// The order of preference is the chosen course, the course of the newest session whose course
// still exists, a course named after focus, and last the first by sort value. The empty check
// comes first because front() needs at least one course.
std::optional<Course> AppStore::defaultFocusCourse() const {
  if (courses_->empty()) return std::nullopt;
  if (auto chosen = courseOf(chosenCourseId_)) return chosen;
  // The rows are held newest first.
  for (const StudySession& row : *studySessions_) {
    if (auto c = courseOf(row.courseId)) return c;
  }
  if (auto named = namedFocus()) return named;
  return activeCourses().front();
}

std::optional<Task> AppStore::focusPlanTask() const {
  if (!planTaskId_ || planTaskDay_ != localDateOf(focusNow())) return std::nullopt;
  for (const Task& t : *tasks_) {
    if (t.id == *planTaskId_) return t.done ? std::nullopt : std::optional<Task>(t);
  }
  return std::nullopt;
}

std::optional<AppStore::FocusChoice> AppStore::ownChoice() const {
  if (lastChoice_ && localDateOf(lastChoice_->at) == localDateOf(focusNow())) return lastChoice_;
  return std::nullopt;
}

bool AppStore::focusFor(const std::optional<QString>& courseId, const std::optional<QString>& taskId) const {
  const auto s = focusSession();
  if (!s) return false;
  if (taskId) return s->taskId == taskId;
  if (courseId) return s->courseId == courseId;
  return false;
}

std::optional<AppStore::PendingSwitch> AppStore::focusSwitch() const {
  // A pending switch holds only for the mirrored session it was asked for and for less than 120
  // seconds: at 119 it still shows, at 120 it does not.
  if (pendingSwitch_ && mirrorSession_ && mirrorSession_->id == pendingSwitch_->session &&
      between(pendingSwitch_->at, focusNow()) < Duration(kSwitchFor)) {
    return pendingSwitch_;
  }
  return std::nullopt;
}

std::optional<QString> AppStore::focusShownCourseId() const {
  if (const auto asked = focusSwitch()) return asked->id;
  if (const auto s = focusSession()) return s->courseId;
  return std::nullopt;
}

Moment AppStore::planCourseForever() { return localMoment(QDate(9999, 1, 1)); }

// ---- choosing --------------------------------------------------------------

void AppStore::choose(const std::optional<QString>& courseId) {
  const Moment now = focusNow();
  // From here on recallFocus and settleOldChoice leave the saved choice alone.
  choiceMade_ = true;
  chosenCourseId_ = courseId;
  lastChoice_ = FocusChoice{now, courseId};
  oldChoice_.reset();
  if (courseId) {
    memory_.write("focusvak", Json{{"id", courseId->toStdString()},
                                   {"dag", dbDate(localDateOf(now)).toStdString()},
                                   {"op", microsOf(now) / 1000},
                                   {"blijft", true}});
  } else {
    memory_.write("focusvak", std::nullopt);
  }
}

void AppStore::setPlanTask(const std::optional<Task>& task) {
  if (task) {
    planTaskId_ = task->id;
    planTaskDay_ = localDateOf(focusNow());
    memory_.write("focustaak", Json{{"id", task->id.toStdString()}, {"dag", dbDate(*planTaskDay_).toStdString()}});
  } else {
    planTaskId_.reset();
    planTaskDay_.reset();
    memory_.write("focustaak", std::nullopt);
  }
}

Future<Done> AppStore::setFocusCourse(const QString& courseId) {
  const auto c = courseOf(courseId);
  if (!c) return done();
  choose(courseId);
  notifyFocus();
  // Without an own session the plan alone carries the choice; with one, the running session has to
  // move to the course as well.
  if (!ownSession()) return pushPlan();
  return moveSession(IdName{c->id, labelOf(*c)}, std::nullopt);
}

Future<Done> AppStore::setFocus(bool clear, const std::optional<QString>& courseId) {
  // An emptied choice names no course, and only an existing course is
  // taken, so it changes nothing.
  if (clear || !courseId) return done();
  return setFocusCourse(*courseId);
}

Future<Done> AppStore::chooseFocusCourse(const QString& courseId) {
  if (!courseOf(courseId)) return done();
  // A session mirrored from another device is not moved from here: the wish is kept in
  // pendingSwitch_ under that session's id, and asking for the course it already has withdraws it.
  // The saved choice stays unchanged.
  if (ownSession() || !mirrorSession_) return setFocusCourse(courseId);
  if (mirrorSession_->courseId == courseId) {
    pendingSwitch_.reset();
  } else {
    pendingSwitch_ = PendingSwitch{focusNow(), courseId, mirrorSession_->id};
  }
  notifyFocus();
  return done();
}

// ---- the plan --------------------------------------------------------------

Future<Done> AppStore::pushPlan() {
  if (underTest() || !studyReady()) return done();
  ZuveziPlan plan;
  // Course and task are set even when there is none, then without an id, whereas setFocusLength
  // sends a plan with only the block filled in.
  plan.course = PlannedCourse{};
  if (const auto c = focusPlanCourse()) {
    plan.course->id = plan.course->fallbackId = c->id;
    plan.course->name = plan.course->fallbackName = labelOf(*c);
    plan.course->until = planCourseForever();
  }
  plan.task = IdName{};
  if (const auto t = focusPlanTask()) plan.task = IdName{t->id, t->title};
  return Zuvezi::plan(plan).then([](const Zuvezi::State&) { return Done{}; });
}

// ---- countdown and blocks --------------------------------------------------

bool AppStore::focusCountsDown() const {
  if (lockState_ && lockState_->planHasEnd()) return true;
  return !lockState_ && blockMinutes_ > 0;
}

int AppStore::focusCountdownMinutes() const {
  if (lockState_ && lockState_->planHasEnd()) return focusCountdownClamp(lockState_->endMinutes);
  if (!lockState_ && blockMinutes_ > 0) return focusCountdownClamp(blockMinutes_);
  return countdownMinutes_;
}

Future<Done> AppStore::setFocusMode(bool countdown, std::optional<int> minutes) {
  if (tapSettingsHeld()) return settingsChain_;
  // Joined to the end of the chain, so two quick changes do not overlap. The recover step turns a
  // failure into a finished link; without it one failed change would also fail those queued after
  // it.
  settingsChain_ = settingsChain_
                       .then([this, alive = alive_, countdown, minutes](const Done&) {
                         return *alive ? setFocusModeNow(countdown, minutes, false) : done();
                       })
                       .recover([](std::exception_ptr) { return Done{}; });
  return settingsChain_;
}

Future<Done> AppStore::setFocusSessionMinutes(int minutes) {
  if (tapSettingsHeld()) return settingsChain_;
  settingsChain_ = settingsChain_
                       .then([this, alive = alive_, minutes](const Done&) {
                         return *alive ? setFocusModeNow(true, minutes, true) : done();
                       })
                       .recover([](std::exception_ptr) { return Done{}; });
  return settingsChain_;
}

void AppStore::writeOneOff() {
  if (oneOffAt_) {
    memory_.write("aftellenEenmalig", Json{{"op", microsOf(*oneOffAt_) / 1000}, {"gebruikt", oneOffUsed_}});
  } else {
    memory_.write("aftellenEenmalig", std::nullopt);
  }
}

// With once set, the standard length stays as it is and oneOffAt_ marks the exception: with a
// standard of 25, a one-off of 50 goes to the lock core while countdownMinutes_ keeps 25. Without
// it a changed length becomes the new standard and a pending one-off is dropped. The end rule is
// configured after the block length, and only when a lock state is known.
Future<Done> AppStore::setFocusModeNow(bool countdown, std::optional<int> minutes, bool once) {
  const int length = minutes ? focusCountdownClamp(*minutes) : countdownMinutes_;
  if (once) {
    oneOffAt_ = focusNow();
  } else {
    if (countdown && length != countdownMinutes_) {
      countdownMinutes_ = length;
      memory_.write("aftellen", Json(length));
    }
    oneOffAt_.reset();
  }
  oneOffUsed_ = false;
  writeOneOff();
  return setFocusLength(countdown ? length : 0).then([this, alive = alive_, countdown, length](const Done&) {
    if (!*alive || !lockState_) return done();
    const EndRule end = countdown ? EndRule{QStringLiteral("af"), length} : EndRule{};
    return Zuvezi::configure(end).then([this, alive](const Zuvezi::State& state) {
      if (*alive) setZuvezi(state);
      return Done{};
    });
  });
}

void AppStore::setBlock(int minutes) {
  if (minutes == blockMinutes_) return;
  blockMinutes_ = minutes;
  memory_.write("bloklengte", Json(minutes));
}

Future<Done> AppStore::setFocusLength(int minutes) {
  // Zero or less means no block, and other values are held between 15 and 780: -5 gives 0 and 5
  // gives 15.
  setBlock(minutes <= 0 ? 0 : std::clamp(minutes, 15, 780));
  notifyFocus();
  if (!lockInUse()) return done();
  ZuveziPlan plan;
  plan.block = blockMinutes_;
  return Zuvezi::plan(plan).then([this, alive = alive_](const Zuvezi::State& state) {
    if (*alive) setZuvezi(state);
    return Done{};
  });
}

}  // namespace vamsu::app

namespace vamsu::app {

// A one-off length counts for the first lock session that runs with it;
// once that has ended, the standard length goes back to the lock core.
void AppStore::watchOneOff(const ZuveziState& state) {
  if (!oneOffAt_ || !lockInUse()) return;
  if (state.active) {
    // The mark is saved as soon as the session is seen, so a restart halfway still knows that the
    // one-off has been used.
    if (!oneOffUsed_) {
      oneOffUsed_ = true;
      writeOneOff();
    }
    return;
  }
  if (oneOffUsed_ && !state.routineLock) {
    oneOffAt_.reset();
    oneOffUsed_ = false;
    writeOneOff();
    // Without minutes setFocusMode takes countdownMinutes_, so the standard length returns, but
    // only when the lock core's end rule is still the countdown.
    if (state.endKind == QStringLiteral("af")) setFocusMode(true);
  }
}

}  // namespace vamsu::app
