/*
 * Brings the values saved on the device back into the store, brings courses and an earlier focus
 * choice in line with the study, and holds the setters for several of the same keys. After a load,
 * afterLoad runs a fixed chain: recallFocus once, recallSettings each time, keepActivities,
 * shareTrees, and then the listeners are told. The recall has to come before the upkeep, because
 * it may park an older choice in oldChoice_ that settleOldChoice then judges against the loaded
 * sessions. Callbacks hold a copy of alive_ and check it before they touch the store, which may be
 * gone by then.
 */
#include <algorithm>
#include <cmath>

#include "app/data/device/FileMemory.h"
#include "app/data/focus/FocusRules.h"
#include "app/data/focus/Millis.h"
#include "platform/json/JsonMillis.h"
#include "app/data/store/AppStore.h"
#include "app/data/study/LocalBackend.h"
#include "app/l10n/AppLocalizations.h"
#include "app/l10n/Formats.h"

// What a load brings back from the device settings, the one study upkeep
// pass, and the switches kept in the device settings.
namespace vamsu::app {
namespace {

// Done when every step has settled, failed or not.
Future<Done> allSettled(const std::vector<Future<Done>>& steps) {
  // Each listener lowers the shared counter, whether its step succeeded or failed, and the last
  // one completes the result. With three steps the counter goes from 3 to 0 and only the 0
  // completes it. An empty list has no listener to do so, so it is completed at once.
  Future<Done> all;
  auto left = std::make_shared<std::size_t>(steps.size());
  if (steps.empty()) all.complete(Done{});
  for (const Future<Done>& step : steps) {
    step.listen([all, left](const Done*, std::exception_ptr) {
      if (--*left == 0) all.complete(Done{});
    });
  }
  return all;
}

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

// Only a stored JSON true counts; a missing value, the number 1 or the text "true" does not.
bool isTrue(const std::optional<Json>& value) { return value && value->is_boolean() && value->get<bool>(); }

std::vector<QString> textsOf(const Json& object, const char* key) {
  std::vector<QString> out;
  const auto it = object.find(key);
  if (it == object.end() || !it->is_array()) return out;
  for (const Json& entry : *it) {
    if (entry.is_string()) out.push_back(QString::fromStdString(entry.get<std::string>()));
  }
  return out;
}

Json listOf(const std::vector<QString>& texts) {
  Json list = Json::array();
  for (const QString& t : texts) list.push_back(t.toStdString());
  return list;
}

std::int64_t millisOf(const QDate& date) { return date.startOfDay().toMSecsSinceEpoch(); }

}  // namespace

// ---- the end of every load ---------------------------------------------------

Future<Done> AppStore::afterLoad() {
  // The focus settings come back once per store; every later load waits
  // for that same recall.
  if (!focusRecall_) focusRecall_ = recallFocus();
  return focusRecall_->settled()
      .then([this, alive = alive_](const Done&) -> Future<Done> {
        if (!*alive) return done();
        recallSettings();
        return keepActivities().settled();
      })
      .then([this, alive = alive_](const Done&) {
        if (!*alive) return Done{};
        if (loaded_) shareTrees();
        tell(&AppStore::settingsChanged);
        return Done{};
      });
}

Future<Done> AppStore::recallFocus() {
  const QDate day = today(clock_).date();
  // Each setting on its own: one that cannot be read leaves its field.
  const auto recall = [](auto step) {
    try {
      step();
    } catch (...) {
    }
  };
  recall([&] {
    // A choice made through choose() before this recall runs outranks the saved one.
    if (choiceMade_) return;
    const std::optional<Json> choice = memory_.read("focusvak");
    if (!choice || !choice->is_object()) return;
    const std::optional<QString> id = textOf(*choice, "id");
    if (!id) return;
    const auto stays = choice->find("blijft");
    // A choice marked "blijft" is taken at once. One without the mark waits in oldChoice_ until
    // settleOldChoice can compare it with the loaded sessions.
    if (stays != choice->end() && stays->is_boolean() && stays->get<bool>()) {
      chosenCourseId_ = id;
    } else {
      oldChoice_ = *choice;
    }
    const std::optional<QDate> chosenOn = dayOf(*choice, "dag");
    // Only a choice of today becomes the last choice, and not over one already set. Without a
    // usable "op" its moment is the start of that day.
    if (chosenOn == day && !lastChoice_) {
      const auto op = choice->find("op");
      const std::optional<std::int64_t> at = op == choice->end() ? std::nullopt : roundedMillis(*op);
      lastChoice_ = FocusChoice{momentOfMillis(at ? *at : millisOf(*chosenOn)), *id};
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
    // Fractions are cut first, then the range is applied: 0.9 becomes 0 and means no block, 7.9
    // becomes 7 and then 15, and 1000 becomes 780. The clamp works on the double, so a huge stored
    // number is within range before the cast to int.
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
  recall([&] {
    const std::optional<Json> adopted = memory_.read("overgenomen");
    if (!adopted || !adopted->is_object() || dayOf(*adopted, "dag") != day) return;
    const auto ids = adopted->find("ids");
    if (ids == adopted->end() || !ids->is_array()) return;
    for (const QString& id : textsOf(*adopted, "ids")) adoptedIds_.insert(id);
    adoptedDay_ = day;
  });
  // The saved own session and its heartbeat are the focus side's.
  return done();
}

// Runs on each load, unlike recallFocus. A read that throws leaves its own field as it was and
// does not stop the next. The AI step and tag switch flags are only raised here, so one set during
// this run survives a missing stored value.
void AppStore::recallSettings() {
  const auto recall = [](auto step) {
    try {
      step();
    } catch (...) {
    }
  };
  recall([&] {
    const std::optional<Json> layout = memory_.read("vakpagina");
    if (!layout || !layout->is_object()) return;
    courseLayout_ = CourseLayout{textsOf(*layout, "links"), textsOf(*layout, "rechts"), textsOf(*layout, "smal")};
  });
  recall([&] {
    const std::optional<Json> trees = memory_.read("bomen");
    // The trees are on unless a stored false says otherwise, so a missing or odd value reads as
    // on.
    treesSetting_ = !(trees && trees->is_boolean() && !trees->get<bool>());
  });
  recall([&] { cloudSync_ = isTrue(memory_.read("icloud")); });
  recall([&] {
    if (isTrue(memory_.read("aikoppelen"))) aiStepSeen_ = true;
  });
  recall([&] {
    if (isTrue(memory_.read("zonderGeprobeerd"))) tagSwitchTried_ = true;
    if (isTrue(memory_.read("metTikpuntStraks"))) tagSwitchLater_ = true;
  });
  // A state read before the flags were known is checked against them now.
  if (lockState_) watchTagSwitch(*lockState_);
}

void AppStore::shareTrees() {
  // A programme made on another device has no trees of its own yet: it
  // takes this device's choice, which then lives in the study.
  const std::optional<Program> active = program();
  if (!active || active->trees || treesSetting_) return;
  memory_.write("bomen", std::nullopt);
  edit("programs", active->id.toStdString(), Json{{"trees", false}});
}

// ---- the upkeep pass ---------------------------------------------------------

Future<Done> AppStore::keepActivities() {
  if (!loaded_ || loadError_ || programs_->empty()) return done();
  if (activitiesRun_) return *activitiesRun_;
  // Done before the return below, so an older choice is settled even when no upkeep is needed.
  settleOldChoice();
  const std::optional<Program> active = program();
  const bool focusOnly = active && active->focusOnly();
  const bool moved = std::any_of(programs_->begin(), programs_->end(), [](const Program& p) { return p.generalMoved; });
  // The pass goes on in two cases: there are no courses at all, or the active programme is
  // focus-only and no programme has generalMoved set. Three courses in a focus-only programme
  // without that mark go on; the same three in another kind of programme return here.
  if (!courses_->empty() && !(focusOnly && !moved)) return done();
  // The running session's healing is the focus side's.
  const QString word = pick(QStringLiteral("Focus"), QStringLiteral("Focus"), QStringLiteral("Focus"),
                            QStringLiteral("Fokus"));
  Future<Done> run =
      backend_.dropGeneral({QStringLiteral("focus"), QStringLiteral("fokus")}, focusOnly, word, "busy")
          .settled()
          .then([this, alive = alive_](const Done&) -> Future<Done> {
            if (!*alive) return done();
            return allSettled({load("programs"), load("courses"), load("study_sessions")});
          });
  // The run is stored before it is listened to. The other way round, a run that had already
  // finished could clear the field first and then be stored for good, and no later pass would
  // start.
  activitiesRun_ = run;
  run.listen([this, alive = alive_](const Done*, std::exception_ptr) {
    if (*alive) activitiesRun_.reset();
  });
  return run;
}

// Decides once whether a choice without the "blijft" mark still holds; oldChoice_ is emptied
// first, so a second call does nothing. If the newest session began after the choice and was for
// another course, the saved choice is erased. Otherwise it is taken and saved with the mark, so
// that the next recall takes it directly.
void AppStore::settleOldChoice() {
  if (!oldChoice_) return;
  Json choice = std::move(*oldChoice_);
  oldChoice_.reset();
  const std::optional<QString> id = textOf(choice, "id");
  if (choiceMade_ || !id) return;
  std::int64_t chosenAt = 0;
  if (const auto op = numberOf(choice, "op")) {
    chosenAt = static_cast<std::int64_t>(*op);
  } else if (const auto day = dayOf(choice, "dag")) {
    // With only a day known, the choice counts from the end of that day: for 3 May the limit is
    // the start of 4 May, so a session later on 3 May does not overrule it.
    chosenAt = millisOf(day->addDays(1));
  }
  const StudySession* newest = nullptr;
  for (const StudySession& s : *studySessions_) {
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

// ---- switches kept in the device settings -------------------------------------

void AppStore::setTrees(bool on) {
  if (on == trees()) return;
  treesSetting_ = on;
  // With an active programme the choice lives in the study and the device value is cleared;
  // without one it stays on the device. There only off is written, since a missing value already
  // reads as on.
  if (const std::optional<Program> active = program()) {
    memory_.write("bomen", std::nullopt);
    edit("programs", active->id.toStdString(), Json{{"trees", on}});
  } else {
    memory_.write("bomen", on ? std::nullopt : std::optional<Json>(false));
  }
  tell(&AppStore::settingsChanged);
}

void AppStore::setCourseLayout(CourseLayout layout) {
  courseLayout_ = std::move(layout);
  // An entirely empty layout clears the key instead of storing three empty lists.
  const bool empty = courseLayout_.left.empty() && courseLayout_.right.empty() && courseLayout_.narrow.empty();
  memory_.write("vakpagina", empty ? std::nullopt
                                   : std::optional<Json>(Json{{"links", listOf(courseLayout_.left)},
                                                              {"rechts", listOf(courseLayout_.right)},
                                                              {"smal", listOf(courseLayout_.narrow)}}));
  tell(&AppStore::settingsChanged);
}

void AppStore::showAiStepTrial() {
  aiStepTrial_ = true;
  tell(&AppStore::settingsChanged);
}

void AppStore::sawAiStep() {
  // A trial showing does not count as seen, so it is not remembered.
  if (aiStepSeen_ || aiStepTrial_) return;
  aiStepSeen_ = true;
  memory_.write("aikoppelen", Json(true));
}

void AppStore::closeAiStep() {
  if (!aiStepOffer_ && !aiStepTrial_) return;
  aiStepOffer_ = aiStepTrial_ = false;
  tell(&AppStore::settingsChanged);
}

Future<bool> AppStore::checkDnd() { return dnd_ ? dnd_->check() : Future<bool>::ready(false); }

void AppStore::dndLinkShown() {
  if (dnd_) dnd_->linkShown();
}

}  // namespace vamsu::app
