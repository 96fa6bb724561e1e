#include "app/data/store/focus/FocusChoice.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "app/core/RunModes.h"
#include "app/data/device/FileMemory.h"
#include "app/data/focusmodel/FocusRules.h"
#include "app/data/focusmodel/Millis.h"
#include "app/data/lockmodel/Zuvezi.h"
#include "app/data/store/StudyTables.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/data/study/StudyTime.h"
#include "app/l10n/AppLocalizations.h"
#include "app/l10n/Formats.h"
#include "platform/json/Json.h"
#include "platform/json/JsonMillis.h"

// Which course a session takes, the task planned for today, the plan told
// to the lock core, and the countdown and block lengths.
namespace vamsu::app {
namespace {

QString labelOf(const Course& course) {
  return course.shortName && !course.shortName->isEmpty() ? *course.shortName : course.name;
}

// A countdown longer than this is set back to it while no session runs.
constexpr int kLongestCountdown = 775;

}  // namespace

FocusChoice::FocusChoice(StudyTables& study, const StudyFigures& figures, LockBridge& lock, FileMemory& memory,
                         Clock& clock)
    : study_(study), figures_(figures), lock_(lock), memory_(memory), clock_(clock) {}

FocusChoice::~FocusChoice() { dispose(); }

Moment FocusChoice::now() const { return momentOfMicros(clock_.nowMicros()); }

std::optional<Course> FocusChoice::courseOf(const std::optional<QString>& id) const {
  if (!id) return std::nullopt;
  for (const Course& c : *study_.courses()) {
    if (c.id == *id) return c;
  }
  return std::nullopt;
}

std::vector<Course> FocusChoice::activeCourses() const {
  std::vector<Course> list(study_.courses()->begin(), study_.courses()->end());
  std::stable_sort(list.begin(), list.end(), [](const Course& a, const Course& b) { return a.sort < b.sort; });
  return list;
}

QStringList FocusChoice::focusNames(const QString& word) {
  QStringList names;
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

std::optional<Course> FocusChoice::defaultFocusCourse() const {
  if (study_.courses()->empty()) return std::nullopt;
  if (auto chosen = courseOf(chosenCourseId_)) return chosen;
  // The rows are held newest first.
  for (const StudySession& row : *study_.studySessions()) {
    if (auto c = courseOf(row.courseId)) return c;
  }
  if (auto named = namedFocus()) return named;
  return activeCourses().front();
}

std::optional<Task> FocusChoice::focusPlanTask() const {
  if (!planTaskId_ || planTaskDay_ != localDateOf(now())) return std::nullopt;
  for (const Task& t : *study_.tasks()) {
    if (t.id == *planTaskId_) return t.done ? std::nullopt : std::optional<Task>(t);
  }
  return std::nullopt;
}

std::optional<FocusChoice::Chosen> FocusChoice::ownChoice() const {
  if (lastChoice_ && localDateOf(lastChoice_->at) == localDateOf(now())) return lastChoice_;
  return std::nullopt;
}

std::vector<Course> FocusChoice::focusCourses() const {
  std::vector<Course> out;
  std::set<QString> seen;
  const auto offer = [&](const Course* c) {
    if (c && seen.insert(c->id).second) out.push_back(*c);
  };
  if (const auto suggestion = figures_.suggestedFocusCourse()) offer(figures_.findCourse(suggestion->id));
  if (chosenCourseId_) offer(figures_.findCourse(*chosenCourseId_));
  for (const GradeItem& item : figures_.upcoming()) offer(figures_.findCourse(item.courseId));
  const StoreList<Course> courses = study_.courses();
  for (const Course& c : *courses) offer(&c);
  return out;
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
    if (id && dayOf(*task, "dag") == day) {
      planTaskId_ = id;
      planTaskDay_ = day;
    }
  });
  recall([&] {
    const std::optional<Json> value = memory_.read("bloklengte");
    const std::optional<double> n = value ? numberOf(*value) : std::nullopt;
    if (!n || !std::isfinite(*n)) return;
    const double whole = std::trunc(*n);
    blockMinutes_ = whole <= 0 ? 0 : static_cast<int>(std::clamp(whole, 15.0, 780.0));
  });
  recall([&] {
    const std::optional<Json> value = memory_.read("aftellen");
    const std::optional<double> n = value ? numberOf(*value) : std::nullopt;
    if (!n || !std::isfinite(*n) || *n <= 0) return;
    countdownMinutes_ = focusCountdownClamp(static_cast<std::int64_t>(std::min(std::trunc(*n), 1e9)));
  });
  recall([&] {
    const std::optional<Json> oneOff = memory_.read("aftellenEenmalig");
    if (!oneOff || !oneOff->is_object()) return;
    const auto op = oneOff->find("op");
    const std::optional<std::int64_t> at = op == oneOff->end() ? std::nullopt : roundedMillis(*op);
    if (!at) return;
    oneOffAt_ = momentOfMillis(*at);
    const auto used = oneOff->find("gebruikt");
    oneOffUsed_ = used != oneOff->end() && used->is_boolean() && used->get<bool>();
  });
  // The saved own session and its heartbeat come after the load.
}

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
  if (underTest() || !study_.studyReady()) return done();
  ZuveziPlan plan;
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

bool FocusChoice::focusCountsDown() const {
  if (lock_.lockState() && lock_.lockState()->planHasEnd()) return true;
  return !lock_.lockState() && blockMinutes_ > 0;
}

int FocusChoice::focusCountdownMinutes() const {
  if (lock_.lockState() && lock_.lockState()->planHasEnd()) return focusCountdownClamp(lock_.lockState()->endMinutes);
  if (!lock_.lockState() && blockMinutes_ > 0) return focusCountdownClamp(blockMinutes_);
  return countdownMinutes_;
}

Future<Done> FocusChoice::setFocusMode(bool countdown, std::optional<int> minutes) {
  if (held()) return settingsChain_;
  settingsChain_ = settingsChain_
                       .then(this, [this, countdown, minutes](const Done&) {
                         return setFocusModeNow(countdown, minutes, false);
                       })
                       .recover([](std::exception_ptr) { return Done{}; });
  return settingsChain_;
}

Future<Done> FocusChoice::setFocusSessionMinutes(int minutes) {
  if (held()) return settingsChain_;
  settingsChain_ = settingsChain_
                       .then(this, [this, minutes](const Done&) {
                         return setFocusModeNow(true, minutes, true);
                       })
                       .recover([](std::exception_ptr) { return Done{}; });
  return settingsChain_;
}

void FocusChoice::writeOneOff() {
  if (oneOffAt_) {
    memory_.write("aftellenEenmalig", Json{{"op", microsOf(*oneOffAt_) / 1000}, {"gebruikt", oneOffUsed_}});
  } else {
    memory_.write("aftellenEenmalig", std::nullopt);
  }
}

Future<Done> FocusChoice::setFocusModeNow(bool countdown, std::optional<int> minutes, bool once) {
  const int length = minutes ? focusCountdownClamp(*minutes) : countdownMinutes_;
  if (once) {
    oneOffAt_ = now();
  } else {
    if (countdown && length != countdownMinutes_) {
      countdownMinutes_ = length;
      memory_.write("aftellen", Json(length));
    }
    oneOffAt_.reset();
  }
  oneOffUsed_ = false;
  writeOneOff();
  return setFocusLength(countdown ? length : 0).then(this, [this, countdown, length](const Done&) {
    if (!lock_.lockState()) return done();
    const EndRule end = countdown ? EndRule{QStringLiteral("af"), length} : EndRule{};
    return Zuvezi::configure(end).then(this, [this](const Zuvezi::State& state) {
      lock_.setZuvezi(state);
      return Done{};
    });
  });
}

void FocusChoice::setBlock(int minutes) {
  if (minutes == blockMinutes_) return;
  blockMinutes_ = minutes;
  memory_.write("bloklengte", Json(minutes));
}

Future<Done> FocusChoice::setFocusLength(int minutes) {
  setBlock(minutes <= 0 ? 0 : std::clamp(minutes, 15, 780));
  if (!disposed_) emit choiceChanged();
  if (!lock_.lockInUse()) return done();
  ZuveziPlan plan;
  plan.block = blockMinutes_;
  return Zuvezi::plan(plan).then(this, [this](const Zuvezi::State& state) {
    lock_.setZuvezi(state);
    return Done{};
  });
}

}  // namespace vamsu::app

namespace vamsu::app {

// A one-off length counts for the first lock session that runs with it;
// once that has ended, the standard length goes back to the lock core.
void FocusChoice::watchOneOff(const ZuveziState& state) {
  if (!oneOffAt_ || !lock_.lockInUse()) return;
  if (state.active) {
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
    if (state.endKind == QStringLiteral("af")) setFocusMode(true);
  }
}

void FocusChoice::lockStateTaken(const ZuveziState& state) {
  watchOneOff(state);
  if (lock_.lockInUse() && state.planBlock) setBlock(*state.planBlock);
}

void FocusChoice::lockStateRead() {
  const std::optional<ZuveziState>& state = lock_.lockState();
  if (lock_.lockInUse() && !state->active && !state->routineLock && state->planHasEnd() &&
      state->endMinutes > kLongestCountdown) {
    setFocusMode(true, kLongestCountdown);
  }
}

void FocusChoice::lockSessionsRead(const std::vector<ZuveziSession>& sessions) {
  if (!oneOffAt_ || oneOffUsed_) return;
  for (const ZuveziSession& s : sessions) {
    if (s.start >= *oneOffAt_) {
      oneOffUsed_ = true;
      writeOneOff();
      if (lock_.lockState()) watchOneOff(*lock_.lockState());
      break;
    }
  }
}

}  // namespace vamsu::app
