#pragma once

#include <QDate>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/core/Future.h"
#include "app/data/focusmodel/FocusSession.h"
#include "app/data/lockmodel/ZuveziResults.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/data/sync/LiveFocusSync.h"
#include "platform/time/Clock.h"

namespace vamsu::app {

class FileMemory;
class LockSide;

// The sessions of the user's other devices, as the live-focus sync hands
// them over: at most one is shown here, the oldest running session wins,
// this device's lock core takes over an older session ("overnemen") or
// follows a lock that runs elsewhere ("volg"), and a stop made elsewhere
// ends the one here. Switching the cloud sync off empties the view and ends
// following.
class OtherDevices : public QObject, public LiveFocusSync::Others {
  Q_OBJECT

 public:
  // What this side does to this device's session (`OwnSession`).
  class Sessions {
   public:
    virtual ~Sessions() = default;
    virtual std::optional<FocusSession> ownSession() const = 0;
    virtual const std::optional<FocusSession>& appOnlySession() const = 0;
    virtual void checkOwn() = 0;
    virtual void dropOwn() = 0;
    virtual StopResult endOwn(std::optional<Moment> at, bool hold, bool keep) = 0;
    virtual bool takenOver(const FocusSession& session) const = 0;
  };
  // Where another device's session is shown here (`MirrorSession`).
  class Shown {
   public:
    virtual ~Shown() = default;
    virtual std::optional<FocusSession> mirroredSession() const = 0;
    virtual bool endedInStudy(const FocusSession& session) const = 0;
    virtual void show(std::optional<FocusSession> session) = 0;
  };

  static constexpr std::chrono::hours kOthersWithin{24};

  // Follows the cloud switch of `settings`.
  OtherDevices(Sessions& sessions, Shown& shown, LockSide& lock, const StoreSettings& settings, FileMemory& memory,
               Clock& clock);

  void setDeviceName(const QString& name) override;
  Future<Done> setOtherSessions(const std::vector<FocusSession>& sessions,
                                const std::set<QString>& gone = {}) override;
  void othersRead() override;
  void othersStale() override;
  bool othersFresh() const { return othersFresh_; }
  Future<Done> syncFollow();
  std::optional<FocusSession> followLead() const;
  std::vector<FreedSession> followStops() const override;
  Future<Done> forgetFreed(const std::set<QString>& running) override;
  Future<Done> stopFromElsewhere(const QString& sessionId, Moment at) override;
  std::set<QString> adoptedToday() const override;
  const std::set<QString>& adoptedIds() const { return adoptedIds_; }
  const std::optional<QDate>& adoptedDay() const { return adoptedDay_; }
  // A take-over call in flight.
  bool adopting() const { return adopting_.has_value(); }

  // Nothing of another device shows here any more, and a lock that
  // followed one of them is released.
  Future<Done> syncEnded();
  // Takes today's taken-over ids up from the device settings, once per
  // store.
  void recall();
  void dispose() { disposed_ = true; }

 private:
  Future<Done> adopt(const FocusSession& session);
  // The first of the sessions of others that are kept, oldest first, is
  // shown unless one runs here.
  void showOthers(const std::vector<FocusSession>& kept);
  void rememberAdopted(const QString& id);
  Moment now() const;

  Sessions& sessions_;
  Shown& shown_;
  LockSide& lock_;
  const StoreSettings& settings_;
  FileMemory& memory_;
  Clock& clock_;
  bool disposed_ = false;

  std::set<QString> adoptedIds_;
  std::optional<QDate> adoptedDay_;
  bool othersFresh_ = false;
  std::optional<std::string> followSent_;
  bool followBusy_ = false;
  std::optional<Future<Done>> adopting_;
};

}  // namespace vamsu::app
