/*
 * Picks the course and task of a focus session from an explicit choice, the session rows, the
 * course names and the course order. recall takes up what the device settings keep; a kept choice
 * without the "blijft" mark is held aside until settleOldChoice weighs it against the study
 * sessions, so that call needs the sessions loaded. choose and setPlanTask change the fields and
 * the settings together, and pushPlan sends what the getters then give. Nothing here emits a
 * change, so the caller has to notify the screens.
 */
#include "app/data/store/focus/FocusChoice.h"

#include <algorithm>

#include "app/core/RunModes.h"
#include "app/data/device/FileMemory.h"
#include "app/data/focusmodel/Millis.h"
#include "app/data/lockmodel/Zuvezi.h"
#include "app/data/store/StudyTables.h"
#include "app/data/store/focus/FocusLabels.h"
#include "app/data/study/StudyTime.h"
#include "app/l10n/AppLocalizations.h"
#include "app/l10n/Formats.h"
#include "platform/json/Json.h"
#include "platform/json/JsonMillis.h"

// Which course a session takes, the task planned for today and the plan
// told to the lock core.
namespace vamsu::app {

FocusChoice::FocusChoice(const StudyTables& study, FileMemory& memory, Clock& clock)
    : study_(study), memory_(memory), clock_(clock) {}

FocusChoice::~FocusChoice() = default;

Moment FocusChoice::now() const { return momentOfMicros(clock_.nowMicros()); }

std::optional<Course> FocusChoice::courseOf(const std::optional<QString>& id) const {
  if (!id) return std::nullopt;
  for (const Course& c : *study_.courses()) {
    if (c.id == *id) return c;
  }
  return std::nullopt;
}

QStringList FocusChoice::focusNames(const QString& word) {
  QStringList names;
  // The word of the current language is tried first: "Fokus" gives fokus, focus, and "Focus" gives
  // focus, fokus.
  for (const QString& name : {word, QStringLiteral("Focus"), QStringLiteral("Focus"), QStringLiteral("Focus"),
                              QStringLiteral("Fokus")}) {
    const QString plain = name.trimmed().toLower();
    if (!names.contains(plain)) names << plain;
  }
  return names;
}

std::optional<Course> FocusChoice::namedFocus() const {
  const QString word = currentLang() == Lang::De ? QStringLiteral("Fokus") : QStringLiteral("Focus");
  for (const QString& name : focusNames(word)) {
    for (const Course& c : *study_.courses()) {
      if (c.name.trimmed().toLower() == name) return c;
    }
  }
  return std::nullopt;
}

// Each step falls through when it finds no existing course: the chosen id, the newest session row
// whose course still exists, a course named after focus, then the lowest sort value. A chosen id
// whose course is gone is skipped here, not cleared.
std::optional<Course> FocusChoice::defaultFocusCourse() const {
  if (study_.courses()->empty()) return std::nullopt;
  if (auto chosen = courseOf(chosenCourseId_)) return chosen;
  // The rows are held newest first.
  for (const StudySession& row : *study_.studySessions()) {
    if (auto c = courseOf(row.courseId)) return c;
  }
  if (auto named = namedFocus()) return named;
  // The first of the courses in their order.
  const StoreList<Course> courses = study_.courses();
  // The check for an empty list at the top is what makes this dereference valid. On equal sort
  // values the earlier course in the list wins.
  return *std::min_element(courses->begin(), courses->end(),
                           [](const Course& a, const Course& b) { return a.sort < b.sort; });
}

// The plan lapses at local midnight because the day is compared on each call; no timer resets the
// fields. A task that is done or no longer in the list gives none as well.
std::optional<Task> FocusChoice::focusPlanTask() const {
  if (!planTaskId_ || planTaskDay_ != localDateOf(now())) return std::nullopt;
  for (const Task& t : *study_.tasks()) {
    if (t.id == *planTaskId_) return t.done ? std::nullopt : std::optional<Task>(t);
  }
  return std::nullopt;
}

std::optional<FocusChoice::Chosen> FocusChoice::ownChoice() const {
  // Local dates are compared, not elapsed time: a choice made at 23:59 is no longer today's a
  // minute later.
  if (lastChoice_ && localDateOf(lastChoice_->at) == localDateOf(now())) return lastChoice_;
  return std::nullopt;
}

// ---- what the device settings keep ------------------------------------------

namespace {

// A date value of the device settings; none when it is not one.
std::optional<QDate> dayOf(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  const QDate date = QDate::fromString(QString::fromStdString(it->get<std::string>()), Qt::ISODate);
  if (!date.isValid()) return std::nullopt;
  return date;
}

std::optional<QString> textOf(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return QString::fromStdString(it->get<std::string>());
}

std::optional<double> numberOf(const Json& value) {
  if (!value.is_number()) return std::nullopt;
  return value.get<double>();
}

std::optional<double> numberOf(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() ? std::nullopt : numberOf(*it);
}

std::int64_t millisOf(const QDate& date) { return date.startOfDay().toMSecsSinceEpoch(); }

}  // namespace

void FocusChoice::recall() {
  const QDate day = today(clock_).date();
  // Each setting on its own: one that cannot be read leaves its field.
  const auto recall = [](auto step) {
    try {
      step();
    } catch (...) {
    }
  };
  recall([&] {
    // A choice made before the settings were read is newer than the kept one, which must not
    // replace it.
    if (choiceMade_) return;
    const std::optional<Json> choice = memory_.read("focusvak");
    if (!choice || !choice->is_object()) return;
    const std::optional<QString> id = textOf(*choice, "id");
    if (!id) return;
    const auto stays = choice->find("blijft");
    if (stays != choice->end() && stays->is_boolean() && stays->get<bool>()) {
      chosenCourseId_ = id;
    } else {
      oldChoice_ = std::make_shared<const Json>(*choice);
    }
    const std::optional<QDate> chosenOn = dayOf(*choice, "dag");
    // This does not depend on the mark: a choice kept today also fills lastChoice_, unless one is
    // already there. Without a readable "op" its moment is the start of the day, so it still
    // counts as today's.
    if (chosenOn == day && !lastChoice_) {
      const auto op = choice->find("op");
      const std::optional<std::int64_t> at = op == choice->end() ? std::nullopt : roundedMillis(*op);
      lastChoice_ = Chosen{momentOfMillis(at ? *at : millisOf(*chosenOn)), *id};
    }
  });
  recall([&] {
    const std::optional<Json> task = memory_.read("focustaak");
    if (!task || !task->is_object()) return;
    const std::optional<QString> id = textOf(*task, "id");
    // A task kept on another day stays in the settings but is not taken up.
    if (id && dayOf(*task, "dag") == day) {
      planTaskId_ = id;
      planTaskDay_ = day;
    }
  });
  // The saved own session and its heartbeat come after the load.
}

// The held choice is taken out first, so a second call does nothing. It loses only when the newest
// session started after it and has another course; the setting is then erased. Otherwise it
// becomes the chosen course and is written back with the mark, so that a later recall takes it
// directly.
void FocusChoice::settleOldChoice() {
  if (!oldChoice_) return;
  Json choice = *oldChoice_;
  oldChoice_.reset();
  const std::optional<QString> id = textOf(choice, "id");
  if (choiceMade_ || !id) return;
  std::int64_t chosenAt = 0;
  if (const auto op = numberOf(choice, "op")) {
    chosenAt = static_cast<std::int64_t>(*op);
  } else if (const auto day = dayOf(choice, "dag")) {
    // Only the day is known, so the choice counts as made at its end: one of 5 March gets midnight
    // of 6 March, and a session started on 5 March at 20:00 does not beat it.
    chosenAt = millisOf(day->addDays(1));
  }
  const StudySession* newest = nullptr;
  const StoreList<StudySession> sessions = study_.studySessions();
  for (const StudySession& s : *sessions) {
    if (!newest || s.startedMs > newest->startedMs) newest = &s;
  }
  if (newest && newest->startedMs > chosenAt && newest->courseId != id) {
    memory_.write("focusvak", std::nullopt);
    return;
  }
  chosenCourseId_ = id;
  choice["blijft"] = true;
  memory_.write("focusvak", choice);
}

Moment FocusChoice::planCourseForever() { return localMoment(QDate(9999, 1, 1)); }

// ---- choosing --------------------------------------------------------------

void FocusChoice::choose(const std::optional<QString>& courseId) {
  const Moment at = now();
  // From here on neither recall nor settleOldChoice brings a kept choice back, even when the
  // choice made is none.
  choiceMade_ = true;
  chosenCourseId_ = courseId;
  lastChoice_ = Chosen{at, courseId};
  oldChoice_.reset();
  if (courseId) {
    memory_.write("focusvak", Json{{"id", courseId->toStdString()},
                                   {"dag", dbDate(localDateOf(at)).toStdString()},
                                   {"op", microsOf(at) / 1000},
                                   {"blijft", true}});
  } else {
    memory_.write("focusvak", std::nullopt);
  }
}

void FocusChoice::setPlanTask(const std::optional<Task>& task) {
  if (task) {
    planTaskId_ = task->id;
    planTaskDay_ = localDateOf(now());
    memory_.write("focustaak", Json{{"id", task->id.toStdString()}, {"dag", dbDate(*planTaskDay_).toStdString()}});
  } else {
    planTaskId_.reset();
    planTaskDay_.reset();
    memory_.write("focustaak", std::nullopt);
  }
}

// ---- the plan --------------------------------------------------------------

Future<Done> FocusChoice::pushPlan() {
  // Before the tables are ready a lookup could find no course or task, and the plan would wrongly
  // tell the lock core that there is none.
  if (underTest() || !study_.studyReady()) return done();
  ZuveziPlan plan;
  // Course and task are filled with empty values first, so the plan carries both fields even when
  // there is nothing to name.
  plan.course = PlannedCourse{};
  if (const auto c = focusPlanCourse()) {
    plan.course->id = plan.course->fallbackId = c->id;
    plan.course->name = plan.course->fallbackName = sessionCourseLabel(*c);
    plan.course->until = planCourseForever();
  }
  plan.task = IdName{};
  if (const auto t = focusPlanTask()) plan.task = IdName{t->id, t->title};
  return Zuvezi::plan(plan).then([](const Zuvezi::State&) { return Done{}; });
}

}  // namespace vamsu::app
