/*
 * Carries out do-not-disturb commands through whichever mechanism the desktop answers to. run
 * parses the text, has way() ask the desktop afresh, then takes an inhibition over D-Bus or writes
 * a setting through gsettings. Both branches meet in armEnd once the change was taken, and its
 * timer feeds "uit" back into run, so a timed end takes the same road as a manual one. cookie_
 * holds the inhibition to give back and endTimer_ the one pending end.
 */
#include "platform/desktop/DesktopDnd.h"

#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDateTime>
#include <QProcess>
#include <QStandardPaths>

namespace vamsu {
namespace {

// Serves as both service name and interface name in the calls below.
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kSchema = QStringLiteral("org.gnome.desktop.notifications");
const QString kKey = QStringLiteral("show-banners");

QString gsettings() { return QStandardPaths::findExecutable(QStringLiteral("gsettings")); }

// gsettings with fixed arguments; `done` gets whether it ended well.
void runGsettings(const QStringList& arguments, QObject* context, std::function<void(bool, QByteArray)> done) {
  const QString program = gsettings();
  if (program.isEmpty()) {
    done(false, {});
    return;
  }
  auto* process = new QProcess(context);
  QObject::connect(process, &QProcess::finished, context, [process, done](int code, QProcess::ExitStatus status) {
    done(status == QProcess::NormalExit && code == 0, process->readAllStandardOutput());
    process->deleteLater();
  });
  QObject::connect(process, &QProcess::errorOccurred, context, [process, done](QProcess::ProcessError error) {
    // Other errors, such as a crash, are followed by finished, so handling them here too would
    // call done twice. A program that never started gets no finished signal.
    if (error != QProcess::FailedToStart) return;
    done(false, {});
    process->deleteLater();
  });
  process->start(program, arguments);
}

bool gnomeSchema() {
  const QString program = gsettings();
  if (program.isEmpty()) return false;
  QProcess probe;
  probe.start(program, {QStringLiteral("range"), kSchema, kKey});
  return probe.waitForFinished(3000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

}  // namespace

DesktopDnd::DesktopDnd(QDBusConnection bus, MomentTimers& timers, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), timers_(timers) {}

DesktopDnd::~DesktopDnd() {
  // The timer's callback captures this, so it must not outlive the object.
  if (endTimer_) timers_.cancel(endTimer_);
}

DesktopDnd::Way DesktopDnd::way() const {
  if (bus_.isConnected()) {
    QDBusMessage get = QDBusMessage::createMethodCall(kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << kService << QStringLiteral("Inhibited");
    const QDBusMessage reply = bus_.call(get, QDBus::Block, 3000);
    if (reply.type() == QDBusMessage::ReplyMessage) return Way::Inhibit;
  }
  return gnomeSchema() ? Way::GnomeBanners : Way::None;
}

void DesktopDnd::run(const QString& command, std::function<void(bool)> done) {
  const QString verb = command.section(QLatin1Char('|'), 0, 0);
  if (verb != QStringLiteral("aan") && verb != QStringLiteral("uit")) {
    done(false);
    return;
  }
  const bool on = verb == QStringLiteral("aan");
  std::optional<std::int64_t> end;
  if (on && command.contains(QLatin1Char('|'))) {
    const QDateTime at = QDateTime::fromString(command.section(QLatin1Char('|'), 1), Qt::ISODate);
    if (!at.isValid()) {
      done(false);
      return;
    }
    // Milliseconds become the microseconds armEnd takes: 1500 ms gives 1500000.
    end = at.toMSecsSinceEpoch() * 1000;
  }
  const Way way = this->way();
  if (way == Way::Inhibit) {
    const bool taken = inhibit(on);
    // Turning off passes no end, and a plain "aan" has none either, so both drop an end armed by
    // an earlier command. A refused command leaves that end in place.
    if (taken) armEnd(on ? end : std::nullopt);
    done(taken);
  } else if (way == Way::GnomeBanners) {
    // Do-not-disturb on means banners off, hence the negation.
    banners(!on, [this, on, end, done](bool taken) {
      if (taken) armEnd(on ? end : std::nullopt);
      done(taken);
    });
  } else {
    done(false);
  }
}

bool DesktopDnd::inhibit(bool on) {
  QDBusInterface server(kService, kPath, kService, bus_);
  if (!on) {
    if (cookie_) server.call(QStringLiteral("UnInhibit"), *cookie_);
    cookie_.reset();
    return true;
  }
  // A second "aan" keeps the inhibition already held. Asking again would overwrite the cookie, and
  // the first inhibition could no longer be released by it.
  if (cookie_) return true;
  const QDBusReply<uint> reply = server.call(QStringLiteral("Inhibit"), QStringLiteral("tirlu"),
                                             QStringLiteral("Focus"), QVariantMap());
  if (!reply.isValid()) return false;
  cookie_ = reply.value();
  return true;
}

void DesktopDnd::banners(bool show, std::function<void(bool)> done) {
  runGsettings({QStringLiteral("set"), kSchema, kKey, show ? QStringLiteral("true") : QStringLiteral("false")}, this,
               [done](bool ok, const QByteArray&) { done(ok); });
}

void DesktopDnd::armEnd(std::optional<std::int64_t> micros) {
  if (endTimer_) timers_.cancel(endTimer_);
  endTimer_ = 0;
  if (!micros) return;
  endTimer_ = timers_.at(KernelClock::realtime, *micros, [this] {
    // This timer has fired, so its id is cleared before run reaches armEnd, which would otherwise
    // cancel a spent id.
    endTimer_ = 0;
    run(QStringLiteral("uit"), [](bool) {});
  });
}

bool DesktopDnd::openSettings() const {
  const Way way = this->way();
  if (way == Way::Inhibit) {
    return QProcess::startDetached(QStringLiteral("systemsettings"), {QStringLiteral("kcm_notifications")});
  }
  return QProcess::startDetached(QStringLiteral("gnome-control-center"), {QStringLiteral("notifications")});
}

}  // namespace vamsu
