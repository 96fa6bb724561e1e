#pragma once

#include <QDate>
#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/core/Future.h"
#include "app/data/study/Study.h"
#include "app/data/study/StudyRows.h"
#include "platform/json/Json.h"
#include "platform/time/Clock.h"
#include "platform/time/TimerSource.h"

namespace vamsu::app {

class FileMemory;
class LocalBackend;

// A list of the store. Every reload makes a new one, so a list that a
// screen keeps never changes under it.
template <typename T>
using StoreList = std::shared_ptr<const std::vector<T>>;

// A row deleted with an offer to bring it back: the whole stored row and
// its table.
struct Removed {
  Json row;
  std::string table;

  bool operator==(const Removed&) const = default;
};

// The one object that holds the app side's state while the app runs. It
// keeps an ordered, typed copy of each study table, writes through the
// backend, re-reads a table after each of its own writes and after every
// change the backend announces, and turns failures into a user text in
// `error`. Everything runs on the UI thread, except that rows become typed
// lists on a pool thread.
//
// Each piece of state has its own signal, delivered synchronously: a table's
// signal when its list was replaced by one with other rows (a re-read that
// finds the same rows keeps the list and says nothing), `loadedChanged`,
// `loadErrorChanged`, `dayChanged`, `errorChanged` and `removedChanged`. A
// screen follows only what it shows (`StoreScope::follow`) and updates those
// widgets in place.
class AppStore : public QObject {
  Q_OBJECT

 public:
  // Announced tables are re-read this long after the last announcement.
  static constexpr std::chrono::milliseconds kReloadDelay{250};

  AppStore(LocalBackend& backend, FileMemory& memory, Clock& clock = Clock::system(),
           TimerSource& timers = TimerSource::system(), QObject* parent = nullptr);
  ~AppStore() override;

  LocalBackend& backend() const { return backend_; }
  FileMemory& memory() const { return memory_; }
  Clock& clock() const { return clock_; }
  // The timers of the store, which screens start theirs on (a ticking
  // clock, say), so tests move them all with one fake.
  TimerSource& timers() const { return timers_; }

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
  // Loaded, and no programme yet: the first-run setup must run.
  bool needsSetup() const;

  // Reads every watched table. Never fails: a failure becomes `loadError`.
  // A store destroyed during the read never settles it.
  Future<Done> loadAll();
  // Reads the study from storage again (its failure does not matter), then
  // loads everything.
  Future<Done> retry();
  // Marks the store not loaded.
  void reset();

  // Arms a one-shot timer for the next local midnight plus a second; the
  // timer and `checkDay` re-arm it every day.
  void watchDays();
  // Tells `dayChanged` when the local day is no longer the one last seen.
  void checkDay();

  // Ends timers and listeners; the store tells nobody anything more.
  void dispose();

  // Reads one watched table into its list; a name outside them does
  // nothing. On failure the list keeps what it held. Done on the UI thread
  // after the current event, never inside the call; the table's signal
  // comes first when the list was replaced.
  Future<Done> load(const std::string& table);
  // Runs a write through the backend, then re-reads the table (whose
  // signal tells the change): true. On failure the user text goes to `error`, the table is
  // re-read all the same, and the answer is false.
  Future<bool> write(const std::string& table, std::function<Future<Done>()> operation);

  // Inserts a deleted row again, with its own id and creation moment; clears
  // `removed` when it still holds that record.
  Future<bool> restore(const Removed& record);

  // The text of the last failed operation; whoever shows it sets it back to
  // none.
  const std::optional<QString>& error() const { return error_; }
  void setError(std::optional<QString> text);

  // Where rows become typed lists: `work` runs on a pool thread, then
  // `then` on the UI thread, never after the store is destroyed. Tests run
  // both themselves, in their own order.
  using Worker = std::function<void(std::function<void()> work, std::function<void()> then)>;
  void setWorker(Worker worker) { worker_ = std::move(worker); }

  // The last row deleted with an offer to undo it.
  const std::optional<Removed>& removed() const { return removed_; }
  void setRemoved(std::optional<Removed> record);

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

 private:
  using Signal = void (AppStore::*)();

  void tell(Signal signal);
  void setLoadError(std::optional<QString> text);
  void onChange(const QString& table);
  void onReadError();
  void reloadPending();
  void armDayTimer();
  Future<bool> add(const std::string& table, const Json& values);
  template <typename T>
  Future<Done> readInto(const std::string& table, Rows rows, StoreList<T> AppStore::*list, Signal signal);

  LocalBackend& backend_;
  FileMemory& memory_;
  Clock& clock_;
  TimerSource& timers_;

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
  std::map<std::string, std::uint64_t> readsStarted_;
  // The rows each list was last made from, to tell a re-read that changed
  // nothing.
  std::map<std::string, std::shared_ptr<const Rows>> rowsShown_;
  Worker worker_;

  bool loaded_ = false;
  std::optional<QString> loadError_;
  std::optional<QString> error_;
  std::optional<Removed> removed_;

  std::set<std::string> pendingTables_;
  TimerId reloadTimer_ = 0;

  std::optional<QDate> lastDay_;
  TimerId dayTimer_ = 0;
  bool watchingDays_ = false;

  bool disposed_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vamsu::app
