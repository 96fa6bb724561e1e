#include "app/data/store/AppStore.h"

#include <algorithm>
#include <mutex>
#include <string_view>
#include <type_traits>
#include <utility>

#include "app/core/Chunks.h"
#include "app/core/PoolTask.h"
#include "app/data/store/folders/DocFolders.h"
#include "app/data/AppError.h"
#include "app/core/RunModes.h"
#include "app/data/store/dnd/DndSync.h"
#include "app/data/store/parent/MailService.h"
#include "app/data/store/parent/ParentMode.h"
#include "app/data/store/StoreTables.h"
#include "app/data/store/devices/OtherDevices.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/focus/FocusChoice.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/focus/FocusLengths.h"
#include "app/data/store/focus/FocusLockCalls.h"
#include "app/data/store/focus/FocusTicker.h"
#include "app/data/store/focus/MirrorSession.h"
#include "app/data/store/focus/OwnSession.h"
#include "app/data/store/postbus/PostbusSync.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/data/store/lockbridge/TagSwitch.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/data/store/study/StudyEditor.h"
#include "app/data/study/LocalBackend.h"
#include "app/data/study/RowOrder.h"
#include "platform/json/Json.h"
#include "platform/memory/LargePages.h"

namespace vamsu::app {
namespace {

// Rows are shared and never changed once made, so the same row is the same
// value; rows read from storage again are compared by value.
bool sameRows(const Rows& a, const Rows& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && *a[i] != *b[i]) return false;
  }
  return true;
}

// A table as the study holds it, shared; an empty list when it is absent.
std::shared_ptr<const Rows> tableOf(const Study& study, std::string_view name) {
  for (const Study::Table& table : study.tables()) {
    if (table.first == name) return table.second;
  }
  return std::make_shared<const Rows>();
}

// Years of study sessions are read side by side. A row its reader refuses
// (written by another device or version, or by hand) is left out of the
// list, so out of every screen, and said once; it stays in the study as it
// is. One such row must not take every other row off the screen.
template <typename T>
StoreList<T> readRows(std::string_view table, const Rows& rows) {
  auto list = std::make_shared<std::vector<T>>(largeVector<T>(rows.size()));
  std::mutex mutex;
  std::vector<std::size_t> refused;
  inChunks(rows.size(), kRowsPerSlice, [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      try {
        (*list)[i] = T::fromRow(*rows[i]);
      } catch (const RowError& error) {
        reportUnreadableRow(table, *rows[i], error);
        const std::lock_guard guard(mutex);
        refused.push_back(i);
      }
    }
  });
  if (!refused.empty()) {
    std::sort(refused.begin(), refused.end());
    std::size_t kept = 0, next = 0;
    for (std::size_t i = 0; i < list->size(); ++i) {
      if (next < refused.size() && refused[next] == i) {
        ++next;
        continue;
      }
      if (kept != i) (*list)[kept] = std::move((*list)[i]);
      ++kept;
    }
    list->resize(kept);
  }
  return list;
}

// Done when every step has settled; fails with the first failure in list
// order, after all of them.
Future<Done> whenAll(const std::vector<Future<Done>>& steps) {
  Future<Done> all;
  auto left = std::make_shared<std::size_t>(steps.size());
  auto failures = std::make_shared<std::vector<std::exception_ptr>>(steps.size());
  if (steps.empty()) all.complete(Done{});
  for (std::size_t i = 0; i < steps.size(); ++i) {
    steps[i].listen([all, left, failures, i](const Done*, std::exception_ptr failure) {
      (*failures)[i] = failure;
      if (--*left > 0) return;
      const auto first = std::find_if(failures->begin(), failures->end(),
                                      [](const std::exception_ptr& f) { return f != nullptr; });
      if (first != failures->end()) {
        all.fail(*first);
      } else {
        all.complete(Done{});
      }
    });
  }
  return all;
}

}  // namespace

AppStore::AppStore(LocalBackend& backend, FileMemory& memory, Clock& clock, TimerSource& timers,
                   QObject* parent)
    : StudyTables(parent), backend_(backend), memory_(memory), clock_(clock), timers_(timers) {
  worker_ = [this](std::function<void()> work, std::function<void()> then) {
    runInPool(*this, std::move(work), std::move(then));
  };
  // The parts, each made with the narrow sides of those made before it;
  // where an earlier one must hear of a later one, it follows its signals.
  mail_ = std::make_unique<MailService>(MailService::configuredBase(), timers_);
  parent_ = std::make_unique<ParentMode>(memory_, clock_, *mail_);
  if (!underTest()) dnd_ = std::make_unique<DndSync>(memory_, clock_, timers_);
  mirror_ = std::make_unique<MirrorSession>(*this, clock_);
  lock_ = std::make_unique<LockBridge>(clock_, timers_, *mirror_, dnd_.get());
  choice_ = std::make_unique<FocusChoice>(*this, memory_, clock_);
  ticker_ = std::make_unique<FocusTicker>(*this, *choice_, memory_, clock_, timers_);
  own_ = std::make_unique<OwnSession>(*this, *lock_, *choice_, *ticker_, *mirror_, clock_, timers_);
  lengths_ = std::make_unique<FocusLengths>(*lock_, *own_, memory_, clock_);
  figures_ = std::make_unique<StudyFigures>(*this, clock_, *own_);
  settings_ = std::make_unique<StoreSettings>(*this, *figures_, backend_, memory_);
  focus_ = std::make_unique<FocusControl>(*this, *lock_, *choice_, *lengths_, *ticker_, *own_, *mirror_, clock_,
                                          timers_);
  lockCalls_ = std::make_unique<FocusLockCalls>(*lock_, *focus_, memory_, clock_);
  tagSwitch_ = std::make_unique<TagSwitch>(*lock_, *own_, *parent_, memory_);
  devices_ = std::make_unique<OtherDevices>(*own_, *mirror_, *lock_, *settings_, memory_, clock_);
  editor_ = std::make_unique<StudyEditor>(*this, *this, backend_, *figures_, *settings_, *focus_, clock_);
  folders_ = std::make_unique<DocFolders>();
  follower_ = focus_.get();
  // Parent mode (a code set or removed) and the touchpoint switch change
  // what the lock side offers.
  connect(parent_.get(), &ParentMode::changed, lock_.get(), &LockBridge::lockChanged);
  connect(tagSwitch_.get(), &TagSwitch::changed, lock_.get(), &LockBridge::lockChanged);

  connect(&backend_, &LocalBackend::changes, this, &AppStore::onChange);
  connect(&backend_, &LocalBackend::readErrorChanged, this, &AppStore::onReadError);
  // The store makes no update checker; the lifecycle
  // reaches it through the root, and the lock state is polled.
  lock_->startPoll();
}

AppStore::~AppStore() { dispose(); }

void AppStore::dispose() {
  if (disposed_) return;
  disconnect(&backend_, nullptr, this, nullptr);
  if (reloadTimer_) timers_.cancel(reloadTimer_);
  if (dayTimer_) timers_.cancel(dayTimer_);
  reloadTimer_ = dayTimer_ = 0;
  focus_->dispose();
  own_->dispose();
  mirror_->dispose();
  lengths_->dispose();
  ticker_->dispose();
  lock_->dispose();
  devices_->dispose();
  settings_->dispose();
  if (postbus_) postbus_->dispose();
  disposed_ = true;
}

void AppStore::setPostbus(std::unique_ptr<PostbusSync> client) {
  if (postbus_) postbus_->dispose();
  postbus_ = std::move(client);
}

void AppStore::tell(Signal signal) {
  if (!disposed_) emit(this->*signal)();
}

void AppStore::setLoadError(std::optional<QString> text) {
  if (loadError_ == text) return;
  loadError_ = std::move(text);
  tell(&AppStore::loadErrorChanged);
}

void AppStore::setError(std::optional<QString> text) {
  if (error_ == text) return;
  error_ = std::move(text);
  tell(&AppStore::errorChanged);
}

void AppStore::setRemoved(std::optional<Removed> record) {
  if (removed_ == record) return;
  removed_ = std::move(record);
  tell(&AppStore::removedChanged);
}

// ---- reading ---------------------------------------------------------------

Future<Done> AppStore::load(const std::string& table) {
  const StoreTable* watched = watchedTable(table);
  if (!watched) return done();
  // The backend's own list, shared: ordering and cutting it is left to the
  // worker with the rest of the read.
  std::shared_ptr<const Rows> rows = tableOf(backend_.tables(), table);
  if (table == "programs") return readInto(*watched, std::move(rows), &AppStore::programs_, &AppStore::programsChanged);
  if (table == "periods") return readInto(*watched, std::move(rows), &AppStore::periods_, &AppStore::periodsChanged);
  if (table == "courses") return readInto(*watched, std::move(rows), &AppStore::courses_, &AppStore::coursesChanged);
  if (table == "grade_items") {
    return readInto(*watched, std::move(rows), &AppStore::gradeItems_, &AppStore::gradeItemsChanged);
  }
  if (table == "tasks") return readInto(*watched, std::move(rows), &AppStore::tasks_, &AppStore::tasksChanged);
  if (table == "events") return readInto(*watched, std::move(rows), &AppStore::events_, &AppStore::eventsChanged);
  if (table == "documents") {
    return readInto(*watched, std::move(rows), &AppStore::documents_, &AppStore::documentsChanged);
  }
  if (table == "study_sessions") {
    return readInto(*watched, std::move(rows), &AppStore::studySessions_, &AppStore::studySessionsChanged);
  }
  // Read like the others (a row that cannot be read is said once); no
  // screen uses the goals, so nobody is told of them.
  if (table == "goals") return readInto(*watched, std::move(rows), &AppStore::goals_, nullptr);
  if (table == "week_logs") {
    return readInto(*watched, std::move(rows), &AppStore::weekLogs_, &AppStore::weekLogsChanged);
  }
  if (table == "activity") {
    return readInto(*watched, std::move(rows), &AppStore::activity_, &AppStore::activityChanged);
  }
  return readInto(*watched, std::move(rows), &AppStore::examPractice_, &AppStore::examPracticeChanged);
}

template <typename T>
Future<Done> AppStore::readInto(const StoreTable& watched, std::shared_ptr<const Rows> rows,
                                StoreList<T> StudyTables::*list, Signal signal) {
  // Rows are never changed once made, so the worker may order and read them
  // while the UI thread goes on drawing; the list is set back on the UI
  // thread. Of two reads of one table the one started last sets the list.
  // Rows equal to the ones the list was made from leave the list as it is,
  // and quiet: the backend announces every table when it takes over a study
  // from storage, and screens of the tables that did not change must not
  // stir. Whatever the UI thread lets go of here (the list and rows it
  // replaces, a read that came too late) is freed on a pool thread: a list
  // of a long study takes many milliseconds to free.
  struct Read {
    std::shared_ptr<const Rows> table;
    std::shared_ptr<const Rows> rows;
    std::shared_ptr<const Rows> shown;
    bool same = false;
    StoreList<T> list;
    std::shared_ptr<StudyFigures::SessionDays> days;  // of a sessions list
    std::exception_ptr failure;
  };
  const std::string table(watched.name);
  auto read = std::make_shared<Read>();
  read->table = std::move(rows);
  read->shown = rowsShown_[table];
  const std::uint64_t generation = ++readsStarted_[table];
  Future<Done> loaded;
  worker_(
      [read, table, orderBy = watched.orderBy ? std::optional<std::string>(std::string(*watched.orderBy)) : std::nullopt,
       ascending = watched.ascending, limit = watched.limit] {
        try {
          if (!orderBy && (!limit || *limit >= read->table->size())) {
            read->rows = std::move(read->table);
          } else {
            // The order the backend's select gives, computed here. Each
            // copy counts a row's owners up, in memory of its own.
            const Rows& table = *read->table;
            Rows ordered(table.size());
            inChunks(table.size(), kRowsPerSlice, [&](std::size_t from, std::size_t to) {
              std::copy(table.begin() + static_cast<std::ptrdiff_t>(from),
                        table.begin() + static_cast<std::ptrdiff_t>(to), ordered.begin() + static_cast<std::ptrdiff_t>(from));
            });
            if (orderBy) sortRows(ordered, *orderBy, ascending);
            if (limit && *limit < ordered.size()) ordered.resize(*limit);
            read->rows = std::make_shared<const Rows>(std::move(ordered));
          }
          read->table.reset();
          // Nothing read yet is an empty list.
          read->same = sameRows(read->shown ? *read->shown : Rows(), *read->rows);
          read->shown.reset();
          if (!read->same) read->list = readRows<T>(table, *read->rows);
          if constexpr (std::is_same_v<T, StudySession>) {
            if (!read->same) read->days = StudyFigures::prepare(read->list);
          }
        } catch (...) {
          read->failure = std::current_exception();
        }
      },
      [this, table, generation, list, signal, loaded, read] {
        if (read->failure) {
          loaded.fail(read->failure);
          return;
        }
        if (readsStarted_[table] == generation && !read->same) {
          releaseInPool(std::exchange(this->*list, std::move(read->list)));
          releaseInPool(std::exchange(rowsShown_[table], std::move(read->rows)));
          if constexpr (std::is_same_v<T, StudySession>) {
            figures_->takePrepared(std::move(read->days));
          }
          if (signal) tell(signal);
        } else {
          releaseInPool(std::move(read->list));
          releaseInPool(std::move(read->rows));
          releaseInPool(std::move(read->days));
        }
        loaded.complete(Done{});
      });
  return loaded;
}

Future<Done> AppStore::loadAll() {
  Future<Done> loading;
  if (const auto& readError = backend_.readError()) {
    loading = Future<Done>::failedWith(AppError(*readError));
  } else {
    std::vector<Future<Done>> steps;
    for (const StoreTable& table : kWatchedTables) steps.push_back(load(std::string(table.name)));
    loading = whenAll(steps);
  }
  Future<Done> finished;
  loading.listen(this, [this, finished](const Done*, std::exception_ptr failure) {
    // The tables have told their own changes. Both are set before either
    // is told, so a follower sees them agree.
    const bool wasLoaded = loaded_;
    if (!failure) loaded_ = true;
    setLoadError(failure ? std::optional<QString>(friendlyError(failure)) : std::nullopt);
    if (loaded_ != wasLoaded) tell(&AppStore::loadedChanged);
    // Settings and upkeep follow whether or not the tables could be read.
    afterLoad().listen(this, [this, finished, failure](const Done*, std::exception_ptr) {
      focus_->afterLoad();
      if (!failure && postbus_ && !disposed_) postbus_->start();
      finished.complete(Done{});
    });
  });
  return finished;
}

Future<Done> AppStore::afterLoad() {
  // The focus settings come back once per store; every later load waits
  // for that same recall.
  if (!recalled_) {
    choice_->recall();
    lengths_->recall();
    devices_->recall();
    recalled_ = done();
  }
  return recalled_->settled()
      .then(this,
            [this](const Done&) -> Future<Done> {
              settings_->recall();
              tagSwitch_->recall();
              return keepActivities().settled();
            })
      .then(this, [this](const Done&) {
        if (loaded_) settings_->shareTrees();
        settings_->tell();
        return Done{};
      });
}

Future<Done> AppStore::retry() {
  return backend_.reload().settled().then(this, [this](const Done&) { return loadAll(); });
}

void AppStore::reset() {
  if (!loaded_) return;
  loaded_ = false;
  tell(&AppStore::loadedChanged);
}

// ---- announced changes -----------------------------------------------------

void AppStore::onChange(const QString& table) {
  const std::string name = table.toStdString();
  if (!loaded_ || disposed_ || !watchedTable(name)) return;
  pendingTables_.insert(name);
  if (reloadTimer_) timers_.cancel(reloadTimer_);
  reloadTimer_ = timers_.start(kReloadDelay, [this] {
    reloadTimer_ = 0;
    reloadPending();
  });
}

void AppStore::reloadPending() {
  const std::set<std::string> names = std::move(pendingTables_);
  pendingTables_.clear();
  // A failed reload is not the user's business: that list stays as it was
  // and nobody is told; each table that did read tells its own change.
  for (const std::string& name : names) load(name);
}

void AppStore::onReadError() {
  const std::optional<QString>& text = backend_.readError();
  if (text && text != loadError_) {
    setLoadError(text);
  } else if (!text && loadError_) {
    // The study reads again: recover without the user asking.
    loadAll();
  }
}

// ---- writing ---------------------------------------------------------------

Future<bool> AppStore::write(const std::string& table, std::function<Future<Done>()> operation) {
  Future<Done> step;
  try {
    step = operation();
  } catch (...) {
    step = Future<Done>::failed(std::current_exception());
  }
  Future<bool> result;
  step.then(this, [this, table](const Done&) { return load(table); })
      .listen(this, [this, table, result](const Done*, std::exception_ptr failure) {
        if (!failure) {
          result.complete(true);
          return;
        }
        setError(friendlyError(failure));
        // Show what storage holds, whatever the write left behind.
        load(table).listen([result](const Done*, std::exception_ptr) { result.complete(false); });
      });
  return result;
}

Future<bool> AppStore::add(const std::string& table, const Json& values) {
  return write(table, [this, table, values] { return backend_.insert(table, values); });
}

Future<bool> AppStore::restore(const Removed& given) {
  // A copy: the record may be the very offer that is cleared here.
  const Removed record = given;
  if (removed_ == record) setRemoved(std::nullopt);
  return add(record.table, record.row->json());
}

void AppStore::showTasks(StoreList<Task> tasks) {
  tasks_ = std::move(tasks);
  // The list no longer shows the stored rows: the next read replaces it
  // whatever it finds, so a failed store takes the change back.
  rowsShown_.erase("tasks");
  tell(&AppStore::tasksChanged);
}

// ---- the day watch ---------------------------------------------------------

void AppStore::watchDays() {
  if (disposed_) return;
  watchingDays_ = true;
  if (!lastDay_) lastDay_ = clock_.now().date();
  armDayTimer();
}

void AppStore::armDayTimer() {
  if (dayTimer_) timers_.cancel(dayTimer_);
  const std::int64_t nowMicros = clock_.nowMicros();
  const QDate today = QDateTime::fromMSecsSinceEpoch(nowMicros / 1000, Qt::LocalTime).date();
  // The next midnight by the calendar, so that days of 23 and 25 hours
  // end where they end.
  const std::int64_t midnightMicros = today.addDays(1).startOfDay().toMSecsSinceEpoch() * 1000;
  const std::int64_t untilMillis = (midnightMicros - nowMicros + 999) / 1000;
  dayTimer_ = timers_.start(std::chrono::milliseconds(untilMillis) + std::chrono::seconds(1), [this] {
    dayTimer_ = 0;
    checkDay();
  });
}

void AppStore::checkDay() {
  if (disposed_) return;
  const QDate today = clock_.now().date();
  const bool changedDay = lastDay_ && *lastDay_ != today;
  lastDay_ = today;
  if (watchingDays_) armDayTimer();
  if (changedDay) tell(&AppStore::dayChanged);
}

}  // namespace vamsu::app
