/*
 * Requests wait in memory until a boot-clock timer fires, then go to the desktop's notification
 * server over D-Bus. `add` queues a request with its timer, and the timer runs `show`, which takes
 * the request out of `pending_` and sends it. The server's reply carries its own id for the
 * notice, kept in `shown_` under the request's id. That entry is what a later `show` of the same
 * id replaces and what `removeDelivered` closes, until the server reports the notice closed.
 */
#include "platform/notifications/FreedesktopNotifications.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QMetaObject>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

#include "platform/boot/BootClock.h"
#include "platform/time/Clock.h"

namespace vamsu {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

// Calls a method without blocking: the reply comes to `done` on this thread,
// always after the call has returned. A call that cannot be sent (no bus)
// is finished at once with an error, and a watcher of it would never report.
template <typename Done>
void whenAnswered(const QDBusConnection& bus, const QDBusMessage& message, QObject* context, Done done) {
  const QDBusPendingCall call = bus.asyncCall(message);
  if (call.isFinished()) {
    QMetaObject::invokeMethod(context, [call, done]() mutable { done(call); }, Qt::QueuedConnection);
    return;
  }
  // The context owns the watcher, so destroying the context before the reply also drops the
  // watcher and `done` never runs.
  auto* watcher = new QDBusPendingCallWatcher(call, context);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [watcher, done]() mutable {
    // Deleted later, not now: `done` still reads the reply through the watcher, which is also the
    // sender of this signal.
    watcher->deleteLater();
    done(*watcher);
  });
}

// Whether an error says that nothing on this desktop can show a notice: no
// session bus, or no server on it and none the bus could start.
bool nobodyCanNotify(const QDBusError& error) {
  switch (error.type()) {
    case QDBusError::Disconnected:
    case QDBusError::NoServer:
    case QDBusError::ServiceUnknown:
      return true;
    default:
      // Qt's error enum has no value for this D-Bus error, so it is told by name.
      return error.name() == QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner");
  }
}

}  // namespace

FreedesktopNotifications::FreedesktopNotifications(QDBusConnection bus, const BootClock& boot, const Clock& wall,
                                                   MomentTimers& timers)
    : bus_(std::move(bus)), boot_(boot), wall_(wall), timers_(timers) {
  // Connected by text: the slot's name and its two `uint` arguments are matched at run time, so a
  // change to `closed` must be repeated here.
  bus_.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
               SLOT(closed(uint, uint)));
}

FreedesktopNotifications::~FreedesktopNotifications() {
  // Each timer's callback holds `this`, so none may fire once the object is gone.
  for (const Pending& p : pending_) timers_.cancel(p.timer);
}

FreedesktopNotifications& FreedesktopNotifications::system() {
  // Never deleted, so it outlives static destruction. The thread of the first call becomes the
  // thread of `home()`.
  static auto* center = new FreedesktopNotifications(QDBusConnection::sessionBus(), BootClock::system(),
                                                     Clock::system(), MomentTimers::system());
  return *center;
}

QDBusMessage FreedesktopNotifications::call(const QString& method) const {
  return QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
}

void FreedesktopNotifications::pending(std::function<void(std::vector<PendingNotification>)> done) {
  const double bootNow = boot_.seconds();
  const double wallNow = static_cast<double>(wall_.nowMicros()) / 1e6;
  std::vector<PendingNotification> list;
  for (const Pending& p : pending_) {
    // The time left on the boot clock is added to the present wall time: due at 500 s with the
    // boot clock at 440 s is 60 s from now, whatever the wall clock was when the request was
    // added.
    list.push_back({p.request.id, p.request.title, p.request.category, wallNow + (p.due - bootNow)});
  }
  done(std::move(list));
}

void FreedesktopNotifications::add(const NotificationRequest& request,
                                   std::function<void(std::optional<std::string>)> done) {
  // Keeps one pending entry per id and cancels the old timer. A notice already shown under this id
  // stays up until `show` replaces it.
  removePending({request.id});
  // A negative delay counts as zero.
  const double due = boot_.seconds() + std::max(request.after, 0.0);
  const auto micros = static_cast<std::int64_t>(std::llround(due * 1e6));
  const std::string id = request.id;
  // The callback keeps the id, not a position in `pending_`, because other additions and removals
  // move the entries.
  const TimerId timer = timers_.at(KernelClock::boottime, micros, [this, id] { show(id); });
  pending_.push_back({request, due, timer});
  // Answers before `add` returns, and only says that the request is queued: a later failure to
  // show it is not reported here.
  done(std::nullopt);
}

void FreedesktopNotifications::removePending(const std::vector<std::string>& ids) {
  std::erase_if(pending_, [&](const Pending& p) {
    if (std::find(ids.begin(), ids.end(), p.request.id) == ids.end()) return false;
    timers_.cancel(p.timer);
    return true;
  });
}

void FreedesktopNotifications::removeDelivered(const std::vector<std::string>& ids) {
  for (const std::string& id : ids) {
    const auto it = shown_.find(id);
    if (it == shown_.end()) continue;
    QDBusMessage close = call(QStringLiteral("CloseNotification"));
    close << it->second;
    // The reply is not awaited, and the entry goes at once, so the server's closing signal then
    // finds nothing to erase.
    bus_.asyncCall(close);
    shown_.erase(it);
  }
}

void FreedesktopNotifications::authorization(std::function<void(NotificationAuthorization)> done) {
  whenAnswered(bus_, call(QStringLiteral("GetServerInformation")), this,
               [done = std::move(done)](const QDBusPendingCall& reply) {
                 // Any reply without an error proves that a server is there; its contents are not
                 // read.
                 if (!reply.isError()) return done(NotificationAuthorization::authorized);
                 // A server that is there but did not answer may still do so.
                 done(nobodyCanNotify(reply.error()) ? NotificationAuthorization::denied
                                                     : NotificationAuthorization::notDetermined);
               });
}

void FreedesktopNotifications::requestAuthorization(std::function<void(bool)> done) {
  // Nothing to grant: asking only looks again for a server.
  authorization([done = std::move(done)](NotificationAuthorization status) {
    done(status == NotificationAuthorization::authorized);
  });
}

void FreedesktopNotifications::show(const std::string& id) {
  const auto it = std::find_if(pending_.begin(), pending_.end(), [&](const Pending& p) { return p.request.id == id; });
  if (it == pending_.end()) return;
  // Copied before the erase below, which invalidates `it`.
  const NotificationRequest request = it->request;
  pending_.erase(it);

  QVariantMap hints;
  hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("tirlu"));
  if (!request.category.empty()) hints.insert(QStringLiteral("category"), QString::fromStdString(request.category));
  const auto shown = shown_.find(id);
  // Zero asks the server for a new notice; another value replaces the one with that id.
  const uint replaces = shown == shown_.end() ? 0u : shown->second;
  QDBusMessage notify = call(QStringLiteral("Notify"));
  // The server expects exactly this order and these types; the last argument, -1, leaves the
  // display time to the server.
  notify << QStringLiteral("TIRLU") << replaces << QString() << QString::fromStdString(request.title) << QString()
         << QStringList() << hints << -1;
  whenAnswered(bus_, notify, this, [this, id](const QDBusPendingCall& call) {
    const QDBusPendingReply<uint> reply(call);
    // On an error `shown_` stays as it was, and the request, already out of `pending_`, is not
    // tried again.
    if (reply.isValid()) shown_[id] = reply.value();
  });
}

void FreedesktopNotifications::closed(uint serverId, uint) {
  // The map is keyed by request id, so the server's id is searched among the values; an id that is
  // not ours matches nothing.
  std::erase_if(shown_, [serverId](const auto& entry) { return entry.second == serverId; });
}

}  // namespace vamsu
