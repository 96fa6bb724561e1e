#pragma once

#include <QDBusConnection>
#include <QObject>

#include <map>
#include <string>

#include "platform/notifications/NotificationCenter.h"
#include "platform/time/MomentTimers.h"

class QDBusMessage;

namespace vamsu {

class BootClock;
class Clock;

// The notification centre of a Linux desktop: the process keeps the pending
// requests, each timed on the boot clock (moving the wall clock does not
// move it, a suspend does not delay it), and shows each at its moment
// through the desktop's notification server (org.freedesktop.Notifications)
// on the session bus. Pending requests live as long as the process.
//
// There is no permission to ask for: notifications count as allowed while a
// server answers, as denied where nothing can show them (no session bus, or
// no server on it and none it can start), and as not yet decided while a
// server is there but has not answered.
class FreedesktopNotifications final : public QObject, public NotificationCenter {
  Q_OBJECT

 public:
  FreedesktopNotifications(QDBusConnection bus, const BootClock& boot, const Clock& wall, MomentTimers& timers);
  ~FreedesktopNotifications() override;

  // On the system's session bus, boot clock and kernel timers.
  static FreedesktopNotifications& system();

  QObject* home() override { return this; }
  void pending(std::function<void(std::vector<PendingNotification>)> done) override;
  void add(const NotificationRequest& request, std::function<void(std::optional<std::string>)> done) override;
  void removePending(const std::vector<std::string>& ids) override;
  void removeDelivered(const std::vector<std::string>& ids) override;
  void authorization(std::function<void(NotificationAuthorization)> done) override;
  void requestAuthorization(std::function<void(bool)> done) override;

 private Q_SLOTS:
  // The server closed a notice: it can no longer be replaced or closed.
  void closed(uint serverId, uint reason);

 private:
  struct Pending {
    NotificationRequest request;
    double due = 0;  // boot-clock seconds
    TimerId timer = 0;
  };

  void show(const std::string& id);
  QDBusMessage call(const QString& method) const;

  QDBusConnection bus_;
  const BootClock& boot_;
  const Clock& wall_;
  MomentTimers& timers_;
  std::vector<Pending> pending_;         // in the order added
  std::map<std::string, uint> shown_;    // id: the server's id of its notice
};

}  // namespace vamsu
