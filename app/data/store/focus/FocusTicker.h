#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/core/Future.h"
#include "app/data/focusmodel/FocusSession.h"
#include "app/data/lockmodel/ZuveziSession.h"
#include "platform/json/JsonFwd.h"
#include "platform/time/Clock.h"
#include "platform/time/TimerSource.h"

namespace vamsu::app {

class FileMemory;
class FocusChoice;
class StudyTables;

// The one-second ticker of a shown session, the heartbeat of an app-only
// session on this computer, the saved app-only session ("sessie",
// "hartslag") and the study time it leaves as study_sessions rows: cut at
// local midnights, queued in the device settings ("blokken") until stored,
// stored once per part and only ever grown. Every "sessie" write and every
// queue step run one after another. `tickChanged` comes once a second while
// a session is shown, after `secondPassed`, which what each second
// checks listens to.
//
// Definitions: FocusTicker.cpp, FocusRows.cpp.
class FocusTicker : public QObject {
  Q_OBJECT

 public:
  // A session an earlier run kept, with its last heartbeat.
  struct Saved {
    FocusSession session;
    std::optional<Moment> beat;
  };

  // Rows of a session that ended after an absence wait this long before
  // they are stored.
  static constexpr std::chrono::seconds kFocusAwayHold{60};

  FocusTicker(StudyTables& study, const FocusChoice& choice, FileMemory& memory, Clock& clock, TimerSource& timers);
  ~FocusTicker() override;

  int tick() const { return tick_; }
  // Runs while a session is shown here, this device's or another's (the
  // focus side tells it at every change).
  void sync(bool shown);

  // -- the heartbeat --
  std::optional<Moment> beat() const { return beat_; }
  // A session whose heartbeat is further back than the away limit ended
  // where it was last seen: that moment. Else the heartbeat moves on to
  // `now` (written at most once a minute) and none.
  std::optional<Moment> awayEnd(const FocusSession& session, Moment now);

  // -- the saved session --
  // Keeps this device's app-only session; none forgets its heartbeat too.
  void keep(const std::optional<FocusSession>& session);
  // The session an earlier run kept, with its heartbeat; none when none is
  // kept or it cannot be read.
  std::optional<Saved> saved() const;
  // A saved session taken up again, with its heartbeat.
  void resume(const Saved& saved) { beat_ = saved.beat; }
  // The saved session goes.
  void forgetSaved();

  // -- study time --
  // The focus time of a session between two moments, as rows; `hold` waits
  // `kFocusAwayHold` before they are stored.
  void recordPart(const FocusSession& session, Moment from, Moment to, bool hold = false);
  Future<Done> saveWaitingBlocks();
  // Finished lock sessions as rows, each confirmed to the lock core once
  // stored.
  Future<Done> storeLockSessions(std::vector<ZuveziSession> sessions);
  // Every "sessie" write and every queue step, one after another.
  Future<Done> blockChain() const { return blockChain_; }

  void dispose();

 signals:
  // Each second while a session is shown, first what each second checks
  // (the cap, absence, the end of a block, pause or lock, a session shown
  // from elsewhere that ended), then the tick.
  void secondPassed();
  void tickChanged();

 private:
  void arm();
  void check();
  Future<Done> onBlocks(std::function<Future<Done>()> step);
  Json sessionRow(const std::optional<QString>& courseId, Moment start, std::int64_t minutes,
                  const std::optional<QString>& sessionId, const QString& source,
                  const std::optional<QString>& taskId, std::optional<Moment> end, bool check = true) const;
  void keepBlock(const Json& row, bool hold);
  // The given rows, or else the blocks waiting. (No default argument:
  // where only the JSON type's name is known, clang cannot make one.)
  Future<Done> storeBlocks(std::optional<std::vector<Json>> rows);
  struct BlockPass;
  void storeNextBlock(std::shared_ptr<BlockPass> pass, Future<Done> finished);
  Future<bool> saveOnce(const Json& row);
  Future<bool> updateStudyRow(const QString& id, const Json& values);
  Json checked(const Json& row) const;
  std::vector<Json> waitingBlocks() const;
  std::optional<QString> courseIdFor(const std::optional<QString>& courseId) const;
  std::optional<QString> taskIdOf(const std::optional<QString>& taskId) const;
  struct LockSessionPass;
  void storeNextLockSession(std::shared_ptr<LockSessionPass> pass, Future<Done> finished);

  StudyTables& study_;
  const FocusChoice& choice_;
  FileMemory& memory_;
  Clock& clock_;
  TimerSource& timers_;
  bool shown_ = false;
  bool disposed_ = false;

  TimerId ticker_ = 0;
  int tick_ = 0;
  std::optional<Moment> beat_;
  std::optional<Moment> beatWritten_;
  TimerId holdTimer_ = 0;
  Future<Done> blockChain_ = done();
};

}  // namespace vamsu::app
