#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

#include "app/data/focusmodel/FocusSession.h"
#include "app/data/store/devices/OtherDevices.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "platform/time/Clock.h"

namespace vamsu::app {

class StudyTables;

// The session of another device shown here (never stopped or moved from
// here), and the course switch asked of it: the other devices' side
// (`OtherDevices`) picks the session, this device's lock session makes it
// give way, and each second a session that stopped, that the study shows
// ended or that fell asleep goes. `changed` tells every change but the
// giving way, which the lock state's own news tells.
class MirrorSession : public QObject, public LockBridge::Mirrored, public OtherDevices::Shown {
  Q_OBJECT

 public:
  // A course switch asked for the shown session.
  struct PendingSwitch {
    Moment at;
    QString id;
    QString session;
    bool operator==(const PendingSwitch&) const = default;
  };

  // A switch asked is shown this long.
  static constexpr std::chrono::seconds kSwitchFor{120};

  MirrorSession(const StudyTables& study, Clock& clock);
  ~MirrorSession() override;

  const std::optional<FocusSession>& session() const { return session_; }
  std::optional<FocusSession> mirroredSession() const override { return session_; }

  // Shows that session, or none; a switch asked of a session no longer
  // shown, or already on the course asked, is forgotten.
  void show(std::optional<FocusSession> session) override;
  void lockSessionRuns() override { session_.reset(); }
  // Each second: a session that ended goes.
  void check();
  // The study holds a row of the session that ended more than 20 s after
  // its current part started.
  bool endedInStudy(const FocusSession& session) const override;

  // Asks the shown session's device to switch to that course; asking for
  // the course it is on takes the request back.
  void askSwitch(const QString& courseId);
  // The switch asked, for as long as it is shown.
  std::optional<PendingSwitch> pendingSwitch() const;

  void dispose() { disposed_ = true; }

 signals:
  void changed();

 private:
  Moment now() const;
  void tell();

  const StudyTables& study_;
  Clock& clock_;
  bool disposed_ = false;

  std::optional<FocusSession> session_;
  std::optional<PendingSwitch> pendingSwitch_;
};

}  // namespace vamsu::app
