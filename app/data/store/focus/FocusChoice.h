#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

#include "app/core/Future.h"
#include "app/data/focusmodel/Moment.h"
#include "app/data/lockmodel/ZuveziSession.h"
#include "app/data/lockmodel/ZuveziState.h"
#include "app/data/study/StudyRows.h"
#include "platform/json/JsonFwd.h"
#include "platform/time/Clock.h"

namespace vamsu::app {

class FileMemory;
class LockBridge;
class StudyFigures;
class StudyTables;

// Which course a focus session takes, the task planned for today, the plan
// told to the lock core, and the countdown and block lengths, kept in the
// device settings ("focusvak", "focustaak", "aftellen",
// "aftellenEenmalig", "bloklengte"). `choiceChanged` tells a change of a
// length; the focus session's side (`FocusControl`) tells a change of
// course or task with its own.
class FocusChoice : public QObject {
  Q_OBJECT

 public:
  // What the choice asks of the focus session's side: whether the touching
  // settings are held (a routine lock, a session held by a touch), when no
  // length may change.
  class Held {
   public:
    virtual ~Held() = default;
    virtual bool tapSettingsHeld() const = 0;
  };

  // This device's latest choice of course.
  struct Chosen {
    Moment at;
    std::optional<QString> courseId;
  };

  FocusChoice(StudyTables& study, const StudyFigures& figures, LockBridge& lock, FileMemory& memory, Clock& clock);
  ~FocusChoice() override;

  void setHeld(const Held* held) { held_ = held; }

  // -- the course and the task --
  std::optional<Course> courseOf(const std::optional<QString>& id) const;
  std::vector<Course> activeCourses() const;
  // The courses a focus picker offers, the suggestion and the choice first.
  std::vector<Course> focusCourses() const;
  static QStringList focusNames(const QString& word);
  std::optional<Course> defaultFocusCourse() const;
  std::optional<Course> focusPlanCourse() const { return defaultFocusCourse(); }
  std::optional<Course> chosenFocusCourse() const { return courseOf(chosenCourseId_); }
  std::optional<Task> focusPlanTask() const;
  // The choice made today, if any.
  std::optional<Chosen> ownChoice() const;
  const std::optional<Chosen>& lastChoice() const { return lastChoice_; }
  const std::optional<QString>& chosenCourseId() const { return chosenCourseId_; }
  const std::optional<QString>& planTaskId() const { return planTaskId_; }
  const std::optional<QDate>& planTaskDay() const { return planTaskDay_; }
  // A course chosen now (none clears the choice), and the task planned for
  // today (none: no task); both are kept in the device settings.
  void choose(const std::optional<QString>& courseId);
  void setPlanTask(const std::optional<Task>& task);
  // A choice made here, at `at`, of the course a session starts on.
  void startChosen(Moment at, const std::optional<QString>& courseId) { lastChoice_ = Chosen{at, courseId}; }

  // -- the plan --
  static Moment planCourseForever();
  // The course and today's task told to the lock core.
  Future<Done> pushPlan();

  // -- countdown and blocks --
  bool focusCountsDown() const;
  int focusCountdownMinutes() const;
  // The timer-setting writes (mode and length) under way, one after another.
  Future<Done> settingsWrites() const { return settingsChain_; }
  Future<Done> setFocusMode(bool countdown, std::optional<int> minutes = std::nullopt);
  Future<Done> setFocusSessionMinutes(int minutes);
  Future<Done> setFocusLength(int minutes);
  int countdownMinutes() const { return countdownMinutes_; }
  int blockMinutes() const { return blockMinutes_; }
  const std::optional<Moment>& oneOffAt() const { return oneOffAt_; }
  bool oneOffUsed() const { return oneOffUsed_; }

  // -- what the lock state brings --
  // A state was taken: the one-off length it ends and the block length it
  // carries.
  void lockStateTaken(const ZuveziState& state);
  // After a refresh read a state: a countdown longer than the longest is
  // set back to it while no session runs.
  void lockStateRead();
  // The finished lock sessions of a refresh: the first that started with a
  // one-off length used it.
  void lockSessionsRead(const std::vector<ZuveziSession>& sessions);

  // -- what the load does (the store calls these) --
  // Takes the choice, the task and the lengths up from the device settings,
  // once per store.
  void recall();
  // The upkeep begins: a course choice of an older version is settled.
  void settleOldChoice();
  void dispose() { disposed_ = true; }

 signals:
  // A length or the countdown changed.
  void choiceChanged();

 private:
  std::optional<Course> namedFocus() const;
  Future<Done> setFocusModeNow(bool countdown, std::optional<int> minutes, bool once);
  void setBlock(int minutes);
  void writeOneOff();
  void watchOneOff(const ZuveziState& state);
  bool held() const { return held_ && held_->tapSettingsHeld(); }
  Moment now() const;

  StudyTables& study_;
  const StudyFigures& figures_;
  LockBridge& lock_;
  FileMemory& memory_;
  Clock& clock_;
  const Held* held_ = nullptr;
  bool disposed_ = false;

  std::optional<QString> chosenCourseId_;
  bool choiceMade_ = false;
  // A choice an older version kept, settled by the first upkeep.
  std::shared_ptr<const Json> oldChoice_;
  std::optional<Chosen> lastChoice_;
  std::optional<QString> planTaskId_;
  std::optional<QDate> planTaskDay_;
  int countdownMinutes_ = 45;
  std::optional<Moment> oneOffAt_;
  bool oneOffUsed_ = false;
  int blockMinutes_ = 0;
  Future<Done> settingsChain_ = done();
};

}  // namespace vamsu::app
