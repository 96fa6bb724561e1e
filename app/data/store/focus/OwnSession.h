#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>

#include "app/core/Future.h"
#include "app/data/focusmodel/FocusSession.h"
#include "app/data/lockmodel/ZuveziResults.h"
#include "app/data/store/devices/OtherDevices.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/focus/SettingsHeld.h"
#include "platform/time/Clock.h"
#include "platform/time/TimerSource.h"

namespace vamsu::app {

class FocusChoice;
class FocusTicker;
class LockSide;
class MirrorSession;
class StudyTables;

// This device's session: the lock core's when it is in use (read from the
// lock state and moved by its calls), else the app-only one that this part
// runs. The app-only session is kept in the device settings by the ticker,
// checked every second (the 24-hour cap, an absence, the end of a block),
// cut into parts when it changes course, and recorded as study rows when it
// ends. It answers, with the session shown from another device
// (`MirrorSession`), what the other parts ask of the sessions here: which
// one is shown and whether a touch holds the touching settings. `changed`
// tells every change of the app-only session and of `capped`.
class OwnSession : public QObject,
                   public StudyFigures::Sessions,
                   public OtherDevices::Sessions,
                   public SettingsHeld {
  Q_OBJECT

 public:
  // A move within this long of the start is no split; a stop within it is
  // undone; `capped` holds this long.
  static constexpr std::chrono::seconds kUndoWindow{60};
  static constexpr std::chrono::seconds kCappedFor{60};

  OwnSession(const StudyTables& study, LockSide& lock, FocusChoice& choice, FocusTicker& ticker,
             const MirrorSession& mirror, Clock& clock, TimerSource& timers);
  ~OwnSession() override;

  // -- the sessions here --
  std::optional<FocusSession> ownSession() const override;
  const std::optional<FocusSession>& appOnlySession() const override { return appOnly_; }
  std::optional<FocusSession> mirroredSession() const override;
  // This device's session, else the one shown from another device.
  std::optional<FocusSession> focusSession() const;
  // A routine lock holds, or the session shown is this device's and held by
  // a touch: the touching settings cannot change.
  bool tapSettingsHeld() const override;
  // The app-only session was just ended by the cap.
  bool capped() const { return capped_; }
  // The heartbeat of this computer's app-only session.
  std::optional<Moment> ownFocusBeat() const;
  // A study row shows that another device carries this session on.
  bool takenOver(const FocusSession& session) const override;

  // -- the app-only session --
  // Starts one on that course and task, with blocks of that length (0:
  // none).
  void begin(const IdName& course, const std::optional<IdName>& task, int blockMinutes);
  // Ends it at `at` (now when none): recorded unless `keep` is false
  // ("ongedaan"); `hold` holds its rows back a while. A session another
  // device took over only goes ("uit").
  StopResult endOwn(std::optional<Moment> at = std::nullopt, bool hold = false, bool keep = true) override;
  // It goes without a record.
  void dropOwn() override;
  // The cap, an absence and the end of a block or pause, now.
  void checkOwn() override;
  // Takes a saved app-only session up again ("sessie", "hartslag"), once.
  void recall();

  // -- moving this device's session, on whichever side runs it --
  // To another course or task; a task of another course leaves the session
  // and the plan when only the course changes.
  Future<Done> move(std::optional<IdName> course, std::optional<IdName> task);
  // A course was edited: the running session on it takes its new label.
  Future<Done> relabel(const QString& courseId);
  // A running session on no loaded course moves to the default course.
  Future<Done> heal();
  // A task ticked off leaves the running session and the plan.
  void taskDone(const Task& task);

  void dispose();

 signals:
  void changed();

 private:
  void tell();
  void replace(FocusSession session);
  void save();
  bool awayLimitApplies() const;
  bool taskOfOtherCourse(const std::optional<QString>& taskId, const QString& courseId) const;
  // Moves the lock core's session to that course, taking the state it
  // answers.
  Future<Done> moveLockSession(const IdName& course);
  Moment now() const;

  const StudyTables& study_;
  LockSide& lock_;
  FocusChoice& choice_;
  FocusTicker& ticker_;
  const MirrorSession& mirror_;
  Clock& clock_;
  TimerSource& timers_;
  bool disposed_ = false;

  std::optional<FocusSession> appOnly_;
  std::optional<std::pair<std::int64_t, bool>> lastPhase_;
  bool capped_ = false;
  TimerId cappedTimer_ = 0;
  bool recalled_ = false;
};

}  // namespace vamsu::app
