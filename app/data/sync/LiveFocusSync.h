#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/core/Future.h"
#include "app/data/focusmodel/FocusSession.h"
#include "app/data/lockmodel/ZuveziResults.h"
#include "app/data/sync/LiveFocusFile.h"
#include "app/data/sync/LiveFocusFiles.h"
#include "platform/time/Clock.h"
#include "platform/time/TimerSource.h"

namespace vamsu::app {

// Shares this device's focus session with the user's other devices and
// hands theirs to the store: every 4 s (and on every focus change) it
// writes this device's record when its text changed, then reads the
// others'. A device whose read fails keeps its last record for five
// failures in a row; while any fails, the store hears the others are
// stale. The store hears of other devices only when what they show
// changed. Stops, take-overs and course switches asked elsewhere are
// followed here once each.
class LiveFocusSync : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::seconds kPeriod{4};
  // The heartbeat in the record moves on at most this often.
  static constexpr std::chrono::seconds kBeatStep{60};
  // A read failure keeps the device's record this many times in a row.
  static constexpr int kFailuresKept = 5;
  // A Mac session whose beat is older than this is gone.
  static constexpr std::chrono::seconds kMacAway{600};
  static constexpr std::chrono::seconds kClaimWithin{120};

  // What the sync reads of this device's focus and asks of it (the store's
  // `FocusControl`).
  class Focus {
   public:
    // Today's choice of course here.
    struct Choice {
      Moment at;
      std::optional<QString> courseId;
      // The course's shown name; none when no loaded course has the id.
      std::optional<QString> courseName;
    };

    virtual ~Focus() = default;
    virtual std::optional<FocusSession> ownSession() const = 0;
    // The heartbeat of this computer's app-only session.
    virtual std::optional<Moment> ownFocusBeat() const = 0;
    virtual std::optional<Choice> todaysChoice() const = 0;
    // A course switch asked here for another device's session.
    virtual std::optional<SwitchRequest> switchAsked() const = 0;
    virtual bool hasCourse(const QString& courseId) const = 0;
    // Moves this device's session to the course, as a choice here does.
    virtual Future<Done> takeCourse(const QString& courseId) = 0;
    // `changed` runs on every change of the focus for as long as `receiver`
    // lives.
    virtual QMetaObject::Connection followFocus(QObject* receiver, std::function<void()> changed) = 0;
  };

  // What the sync hands the other devices' side (the store's
  // `OtherDevices`).
  class Others {
   public:
    virtual ~Others() = default;
    // The name this device has among the user's devices.
    virtual void setDeviceName(const QString& name) = 0;
    virtual Future<Done> setOtherSessions(const std::vector<FocusSession>& sessions,
                                          const std::set<QString>& gone) = 0;
    virtual void othersRead() = 0;
    virtual void othersStale() = 0;
    virtual std::set<QString> adoptedToday() const = 0;
    virtual std::vector<FreedSession> followStops() const = 0;
    virtual Future<Done> forgetFreed(const std::set<QString>& running) = 0;
    virtual Future<Done> stopFromElsewhere(const QString& sessionId, Moment at) = 0;
  };

  LiveFocusSync(Focus& focus, Others& others, Clock& clock, TimerSource& timers, std::unique_ptr<LiveFocusFiles> files,
                QObject* parent = nullptr);
  ~LiveFocusSync() override;

  // Starts; done after the first read. A second call does nothing.
  Future<Done> attach();
  // Stops for good: nothing is read or published any more; saves already
  // asked for still run.
  void detach();
  bool attached() const { return attached_; }

  // Reads the other devices' records now; while a read runs, one more is
  // queued behind it and this is done at once.
  Future<Done> refresh();
  Future<Done> readNow();

  // The saves asked for so far, one after another.
  Future<Done> saves() const { return saveChain_; }

 private:
  void changed();
  void write();
  void tick();
  void armTick();
  Future<Done> readLoop();
  Future<Done> readOnce();
  Future<Done> readDevice(std::shared_ptr<struct ReadRound> round, std::size_t index);
  Future<Done> publish(std::shared_ptr<struct ReadRound> round);
  Future<Done> followStop(const std::map<QString, Moment>& stops);
  Future<Done> followSwitch(const std::vector<SwitchRequest>& requests);
  Future<Done> followClaim(const std::vector<DeskClaim>& claims);
  Moment now() const;

  Focus& focus_;
  Others& others_;
  Clock& clock_;
  TimerSource& timers_;
  std::unique_ptr<LiveFocusFiles> files_;
  QString device_ = QStringLiteral("mac");

  std::optional<std::string> lastText_;
  Future<Done> saveChain_ = done();
  std::optional<Moment> heldBeat_;
  std::optional<QString> heldBeatSession_;

  std::optional<std::string> published_;
  std::optional<std::optional<QString>> ownSeen_;
  std::optional<QString> claimExamined_;
  std::optional<QString> stoppedOnRequest_;
  std::optional<Moment> switchFollowed_;

  std::map<QString, FocusFile> files_read_;
  std::map<QString, int> failures_;

  bool attached_ = false;
  bool detached_ = false;
  bool reading_ = false;
  bool readAgain_ = false;
  TimerId tick_ = 0;
  QMetaObject::Connection listening_;
};

}  // namespace vamsu::app
