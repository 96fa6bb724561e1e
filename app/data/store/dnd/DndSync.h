#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

#include "app/core/Future.h"
#include "app/data/store/dnd/DndRules.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "platform/time/Clock.h"
#include "platform/time/TimerSource.h"

namespace vamsu::app {

class FileMemory;

// Where do-not-disturb commands go: on this platform the desktop's own
// do-not-disturb. `run` answers true when the desktop took the command.
class DndLauncher {
 public:
  virtual ~DndLauncher() = default;
  virtual Future<bool> run(const QString& command) = 0;
  // Opens the desktop's notification settings.
  virtual Future<bool> openSettings() = 0;
};

// Do-not-disturb follows locked sessions while the option is on: each
// adopted lock state is weighed on one serial chain, a command is sent
// only while the app is in front, and what was sent is kept under
// "nietStoren". A failed "aan" asks for the link sheet at the next resume.
class DndSync : public QObject, public LockBridge::DndAccess {
  Q_OBJECT

 public:
  static constexpr auto kReturnLimit = std::chrono::seconds(120);
  static constexpr auto kAfterReturn = std::chrono::milliseconds(600);

  // Without a foreground test the app counts as in front from its start
  // until it is hidden, and again from each resume.
  DndSync(FileMemory& memory, Clock& clock, TimerSource& timers, std::function<bool()> foreground = {},
          QObject* parent = nullptr);
  ~DndSync() override;

  // None: every launch fails.
  void setLauncher(DndLauncher* launcher) { launcher_ = launcher; }
  DndLauncher* launcher() const { return launcher_; }

  void observe(const ZuveziState& state) override;
  void hidden() override;
  void resumed() override;
  Future<bool> check() override;
  void linkShown() override;

  bool asked() const { return asked_; }
  bool failed() const { return failed_; }
  const std::optional<DndRecord>& record() const { return record_; }
  // Done when every step asked for so far has run.
  Future<Done> idle() const { return chain_; }

 signals:
  void askedChanged();

 private:
  Future<Done> enqueue(std::function<Future<Done>()> step);
  Future<Done> evaluate(const ZuveziState& state);
  Future<Done> decide(const ZuveziState& state);
  Future<Done> save(DndRecord record);
  Future<bool> launch(const DndCommand& command);
  void ask();
  Moment now() const;

  FileMemory& memory_;
  Clock& clock_;
  TimerSource& timers_;
  std::function<bool()> foreground_;
  DndLauncher* launcher_ = nullptr;
  std::optional<DndRecord> record_;
  bool loaded_ = false;
  std::optional<bool> previousWanted_;
  bool failed_ = false;
  bool asked_ = false;
  bool front_ = true;
  Future<Done> chain_ = done();
  std::optional<Future<Done>> pendingReturn_;
};

}  // namespace vamsu::app
