#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/Future.h"
#include "app/data/study/Study.h"
#include "app/data/study/StudyRows.h"
#include "platform/json/JsonFwd.h"

namespace vamsu::app {

// A list of the store. Every reload makes a new one, so a list that a
// screen or a part keeps never changes under it.
template <typename T>
using StoreList = std::shared_ptr<const std::vector<T>>;

// A row deleted with an offer to bring it back: the whole stored row and
// its table.
struct Removed {
  Removed(const Json& row, std::string table);
  Removed(Row row, std::string table);
  Row row;
  std::string table;

  bool operator==(const Removed& other) const;
};

// The study's tables as the screens and the store's other parts see them
// (`AppStore` is the one that reads and writes them): an ordered, typed list
// per table, whether they could be read, the last error and removal, and a
// signal for each. A screen that shows study rows includes this, not the
// whole store; it changes rows only through `StudyEditor`.
//
// Each piece of state has its own signal, delivered synchronously: a table's
// signal when its list was replaced by one with other rows (a re-read that
// finds the same rows keeps the list and says nothing), `loadedChanged`,
// `loadErrorChanged`, `dayChanged`, `errorChanged` and `removedChanged`.
class StudyTables : public QObject {
  Q_OBJECT

 public:
  StoreList<Program> programs() const { return programs_; }
  StoreList<Period> periods() const { return periods_; }
  StoreList<Course> courses() const { return courses_; }
  StoreList<GradeItem> gradeItems() const { return gradeItems_; }
  StoreList<Task> tasks() const { return tasks_; }
  StoreList<AgendaEvent> events() const { return events_; }
  StoreList<Doc> documents() const { return documents_; }
  StoreList<StudySession> studySessions() const { return studySessions_; }
  StoreList<WeekLog> weekLogs() const { return weekLogs_; }
  StoreList<Activity> activity() const { return activity_; }
  StoreList<ExamPractice> examPractice() const { return examPractice_; }

  // Every table has been read without error at least once since
  // construction or the last reset.
  bool loaded() const { return loaded_; }
  // The user text of the last failed load.
  const std::optional<QString>& loadError() const { return loadError_; }
  // Loaded without an error, and a programme exists.
  bool studyReady() const { return loaded_ && !loadError_ && !programs_->empty(); }
  // Loaded, and no programme yet: the first-run setup must run.
  bool needsSetup() const { return loaded_ && programs_->empty(); }
  // The text of the last failed operation; whoever shows it sets it back to
  // none.
  const std::optional<QString>& error() const { return error_; }
  virtual void setError(std::optional<QString> text) = 0;
  // The last row deleted with an offer to undo it.
  const std::optional<Removed>& removed() const { return removed_; }

  // Reads every watched table, then the parts take up what the device
  // settings keep. Never fails: a failure becomes `loadError`.
  virtual Future<Done> loadAll() = 0;
  // Reads the study from storage again (its failure does not matter), then
  // loads everything.
  virtual Future<Done> retry() = 0;

  // -- what the other parts write themselves (a study session row, a
  // programme's trees) --
  // Reads one watched table again.
  virtual Future<Done> load(const std::string& table) = 0;
  // A row added or changed, then its table read again: true; on failure
  // the user text goes to `error` and the answer is false.
  virtual Future<bool> add(const std::string& table, const Json& values) = 0;
  virtual Future<bool> edit(const std::string& table, const std::string& id, const Json& values) = 0;
  // The one upkeep pass that gives the study its general activity; a pass
  // already running is shared.
  virtual Future<Done> keepActivities() = 0;

 signals:
  // The list of that table has other rows now.
  void programsChanged();
  void periodsChanged();
  void coursesChanged();
  void gradeItemsChanged();
  void tasksChanged();
  void eventsChanged();
  void documentsChanged();
  void studySessionsChanged();
  void weekLogsChanged();
  void activityChanged();
  void examPracticeChanged();

  void loadedChanged();
  void loadErrorChanged();
  // The local day is another than the one last seen: whatever shows dates
  // relative to today shows them anew.
  void dayChanged();
  void errorChanged();
  void removedChanged();

 protected:
  explicit StudyTables(QObject* parent);

  StoreList<Program> programs_;
  StoreList<Period> periods_;
  StoreList<Course> courses_;
  StoreList<GradeItem> gradeItems_;
  StoreList<Task> tasks_;
  StoreList<AgendaEvent> events_;
  StoreList<Doc> documents_;
  StoreList<StudySession> studySessions_;
  StoreList<WeekLog> weekLogs_;
  StoreList<Activity> activity_;
  StoreList<ExamPractice> examPractice_;
  StoreList<Goal> goals_;

  bool loaded_ = false;
  std::optional<QString> loadError_;
  std::optional<QString> error_;
  std::optional<Removed> removed_;
};

// What the study's writes and upkeep tell the focus side (`FocusControl`).
class StudyFollower {
 public:
  virtual ~StudyFollower() = default;
  // A course was edited: the plan again, and the running session takes
  // the new label.
  virtual Future<Done> courseEdited(const QString& courseId) = 0;
  // The plan told to the lock core again.
  virtual Future<Done> pushPlan() = 0;
  // The upkeep begins: a course choice of an older version is settled.
  virtual void settleOldChoice() = 0;
  // A task was ticked off: it leaves the running session and the plan.
  virtual void taskDone(const Task& task) = 0;
};

}  // namespace vamsu::app
