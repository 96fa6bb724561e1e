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

#include "app/core/Future.h"
#include "app/data/store/StoreParts.h"
#include "app/data/store/StudyTables.h"
#include "app/data/store/study/StudyEditor.h"
#include "app/data/study/Study.h"
#include "app/data/study/StudyRows.h"
#include "platform/json/JsonFwd.h"
#include "platform/time/Clock.h"
#include "platform/time/TimerSource.h"

namespace vamsu::app {

struct StoreTable;

class FileMemory;
class LocalBackend;
class StudyEditor;
class StoreSettings;
class StudyFigures;
class FocusControl;
class FocusChoice;
class FocusLengths;
class FocusTicker;
class FocusLockCalls;
class OwnSession;
class MirrorSession;
class LockBridge;
class TagSwitch;
class OtherDevices;
class MailService;
class ParentMode;
class DndSync;
class PostbusSync;
class DocFolders;

// The study's tables while the app runs, and the owner of the store's other
// parts. It keeps an ordered, typed copy of each study table, writes through
// the backend, re-reads a table after each of its own writes and after every
// change the backend announces, and turns failures into a user text in
// `error`. Everything runs on the UI thread, except that rows become typed
// lists on a pool thread.
//
// The lists and their signals are `StudyTables`'; a screen follows only
// what it shows (`StoreScope::follow`) and updates those widgets in place.
//
// The parts, each with its own state and signals, are handed out here and
// through `StoreScope`: the typed edits of the study (`StudyEditor`), the
// device settings (`StoreSettings`), the study's figures and views
// (`StudyFigures`), the focus session (`FocusControl`) with its course
// (`FocusChoice`), lengths (`FocusLengths`), ticker (`FocusTicker`) and
// lock calls (`FocusLockCalls`), the mirror of the lock core (`LockBridge`)
// with the touchpoint switch (`TagSwitch`), and the other devices'
// sessions (`OtherDevices`). A part reaches the study through
// `StudyTables` and the other parts through the narrow interfaces it is
// made with; where two must hear each other, one follows the other's
// signals. Nothing is wired after a part is made.
class AppStore : public StudyTables, public StudyEditor::Writes, public StoreParts {
  Q_OBJECT

 public:
  // Announced tables are re-read this long after the last announcement.
  static constexpr std::chrono::milliseconds kReloadDelay{250};

  AppStore(LocalBackend& backend, FileMemory& memory, Clock& clock = Clock::system(),
           TimerSource& timers = TimerSource::system(), QObject* parent = nullptr);
  ~AppStore() override;

  LocalBackend& backend() const { return backend_; }
  FileMemory& memory() const { return memory_; }
  Clock& clock() const override { return clock_; }
  // The timers of the store, which screens start theirs on (a ticking
  // clock, say), so tests move them all with one fake.
  TimerSource& timers() const override { return timers_; }

  // The parts.
  StudyTables& tables() override { return *this; }
  StudyEditor& editor() const override { return *editor_; }
  StoreSettings& settings() const override { return *settings_; }
  StudyFigures& figures() const override { return *figures_; }
  FocusControl& focus() const override { return *focus_; }
  FocusChoice& choice() const override { return *choice_; }
  FocusLengths& lengths() const override { return *lengths_; }
  FocusTicker& ticker() const override { return *ticker_; }
  FocusLockCalls& lockCalls() const override { return *lockCalls_; }
  LockBridge& lockBridge() const override { return *lock_; }
  TagSwitch& tagSwitch() const override { return *tagSwitch_; }
  OtherDevices& devices() const override { return *devices_; }
  // Parent mode, read from the device settings when the store is made, and
  // the mail service it talks to.
  ParentMode& parentMode() const override { return *parent_; }
  MailService& mailService() const { return *mail_; }
  // The do-not-disturb sync; none under the test marker.
  DndSync* dndSync() const override { return dnd_.get(); }
  // The assistant mailbox client, when the build configures a mailbox
  // server; this platform configures none, so it stays empty.
  PostbusSync* postbus() const override { return postbus_.get(); }
  // Started after every load without error; disposed with the store.
  void setPostbus(std::unique_ptr<PostbusSync> client);
  DocFolders& folders() const override { return *folders_; }

  // A store destroyed during the read never settles it.
  Future<Done> loadAll() override;
  Future<Done> retry() override;
  // Marks the store not loaded.
  void reset();

  // Arms a one-shot timer for the next local midnight plus a second; the
  // timer and `checkDay` re-arm it every day.
  void watchDays();
  // Tells `dayChanged` when the local day is no longer the one last seen.
  void checkDay();

  // Ends timers and listeners of the store and its parts; they tell nobody
  // anything more.
  void dispose();

  // Reads one watched table into its list; a name outside them does
  // nothing. On failure the list keeps what it held. Done on the UI thread
  // after the current event, never inside the call; the table's signal
  // comes first when the list was replaced.
  Future<Done> load(const std::string& table) override;
  // Runs a write through the backend, then re-reads the table (whose
  // signal tells the change): true. On failure the user text goes to `error`, the table is
  // re-read all the same, and the answer is false.
  Future<bool> write(const std::string& table, std::function<Future<Done>()> operation) override;

  // The row writes under the typed edits (`StudyEditor`). Each answers true
  // on success; on failure false, with the text in `error`. An edited course
  // reaches the focus session; a removed one the upkeep and the plan.
  Future<bool> add(const std::string& table, const Json& values) override;
  Future<bool> edit(const std::string& table, const std::string& id, const Json& values) override;
  // Without an id: adds. With `before`, writes only the columns that differ
  // from it, and nothing at all when none does.
  Future<bool> save(const std::string& table, const std::optional<std::string>& id, const Json& values,
                    const std::optional<Json>& before) override;
  Future<bool> save(const std::string& table, const std::optional<std::string>& id, const Json& values);
  // The last course is never removed: false, without a text.
  Future<bool> remove(const std::string& table, const std::string& id) override;
  // Removes, and offers the stored row back through `removed`.
  Future<bool> removeWithUndo(const std::string& table, const std::string& id) override;
  bool canRemoveCourse() const override;
  // Inserts a deleted row again, with its own id and creation moment; clears
  // `removed` when it still holds that record.
  Future<bool> restore(const Removed& record) override;
  // Shows a task list that storage does not hold yet (a tick shown at
  // once); the next read replaces it whatever it finds.
  void showTasks(StoreList<Task> tasks) override;

  // The upkeep pass (StudyUpkeep.cpp).
  Future<Done> keepActivities() override;

  void setError(std::optional<QString> text) override;

  // Where rows become typed lists: `work` runs on a pool thread, then
  // `then` on the UI thread, never after the store is destroyed. Tests run
  // both themselves, in their own order.
  using Worker = std::function<void(std::function<void()> work, std::function<void()> then)>;
  void setWorker(Worker worker) { worker_ = std::move(worker); }

  void setRemoved(std::optional<Removed> record);

 private:
  using Signal = void (AppStore::*)();

  void tell(Signal signal);
  void setLoadError(std::optional<QString> text);
  Future<Done> afterLoad();
  void onChange(const QString& table);
  void onReadError();
  void reloadPending();
  void armDayTimer();
  template <typename T>
  Future<Done> readInto(const StoreTable& table, std::shared_ptr<const Rows> rows, StoreList<T> StudyTables::*list,
                        Signal signal);

  LocalBackend& backend_;
  FileMemory& memory_;
  Clock& clock_;
  TimerSource& timers_;

  std::map<std::string, std::uint64_t> readsStarted_;
  // The rows each list was last made from, to tell a re-read that changed
  // nothing.
  std::map<std::string, std::shared_ptr<const Rows>> rowsShown_;
  Worker worker_;

  std::set<std::string> pendingTables_;
  TimerId reloadTimer_ = 0;

  std::optional<QDate> lastDay_;
  TimerId dayTimer_ = 0;
  bool watchingDays_ = false;

  // The settings each part takes up from the device settings once per
  // store, shared by every later load.
  std::optional<Future<Done>> recalled_;
  std::optional<Future<Done>> activitiesRun_;

  bool disposed_ = false;

  // Made in this order, each after the parts it is made with; destroyed in
  // the reverse one.
  std::unique_ptr<MailService> mail_;
  std::unique_ptr<ParentMode> parent_;
  std::unique_ptr<DndSync> dnd_;
  std::unique_ptr<MirrorSession> mirror_;
  std::unique_ptr<LockBridge> lock_;
  std::unique_ptr<FocusChoice> choice_;
  std::unique_ptr<FocusTicker> ticker_;
  std::unique_ptr<OwnSession> own_;
  std::unique_ptr<FocusLengths> lengths_;
  std::unique_ptr<StudyFigures> figures_;
  std::unique_ptr<StoreSettings> settings_;
  std::unique_ptr<FocusControl> focus_;
  std::unique_ptr<FocusLockCalls> lockCalls_;
  std::unique_ptr<TagSwitch> tagSwitch_;
  std::unique_ptr<OtherDevices> devices_;
  std::unique_ptr<StudyEditor> editor_;
  std::unique_ptr<DocFolders> folders_;
  StudyFollower* follower_ = nullptr;
  std::unique_ptr<PostbusSync> postbus_;
};

}  // namespace vamsu::app
