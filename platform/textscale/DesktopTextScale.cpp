#include "platform/textscale/DesktopTextScale.h"

#include <QDBusError>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QProcess>
#include <QStandardPaths>

#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <limits>

namespace vamsu::platform {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kSchema = QStringLiteral("org.gnome.desktop.interface");
const QString kKey = QStringLiteral("text-scaling-factor");
// The portal's own method from its second version; the first has `Read`.
const QString kReadOne = QStringLiteral("ReadOne");
const QString kRead = QStringLiteral("Read");
// libdbus's DBUS_TIMEOUT_INFINITE.
constexpr int kNoTimeout = std::numeric_limits<int>::max();

}  // namespace

DesktopTextScale::DesktopTextScale(QDBusConnection bus, const QString& gsettings, QObject* parent)
    : TextScale(parent), bus_(std::move(bus)), gsettings_(gsettings) {
  if (bus_.isConnected()) {
    // No sender named: naming the portal's well-known name would have the
    // bus asked for its owner there and then. The sender is checked on
    // arrival.
    bus_.connect(QString(), kPath, kInterface, QStringLiteral("SettingChanged"), this,
                 SLOT(settingChanged(QDBusMessage)));
    askPortal(kReadOne);
  }
  // Not only once the portal has failed: a portal that is there but slow
  // would hold GNOME's value back from the first frame as long as it takes.
  askGnome();
}

DesktopTextScale::~DesktopTextScale() {
  if (monitor_ && monitor_->state() != QProcess::NotRunning) {
    monitor_->kill();
    monitor_->waitForFinished(1000);
  }
}

QString DesktopTextScale::standardGsettings() { return QStandardPaths::findExecutable(QStringLiteral("gsettings")); }

std::optional<double> DesktopTextScale::valueOf(const QVariant& value) {
  QVariant v = value;
  // A few layers at most; the loop ends on anything that is no variant.
  for (int depth = 0; depth < 4 && v.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth) {
    v = v.value<QDBusVariant>().variant();
  }
  switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
      return v.toDouble();
    default:
      return std::nullopt;
  }
}

std::optional<double> DesktopTextScale::fromGsettings(const QString& line) {
  QString text = line.trimmed();
  const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
  if (colon >= 0) text = text.mid(colon + 1).trimmed();
  bool ok = false;
  const double value = text.toDouble(&ok);
  return ok ? std::optional(value) : std::nullopt;
}

void DesktopTextScale::askPortal(const QString& method) {
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
  call << kSchema << kKey;
  // However late the portal answers, its answer is taken: GNOME's value
  // stands in until then, and nothing waits for it.
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kNoTimeout), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, method](QDBusPendingCallWatcher* done) { portalAnswered(done, method); });
}

void DesktopTextScale::portalAnswered(QDBusPendingCallWatcher* call, const QString& method) {
  call->deleteLater();
  const QDBusMessage reply = call->reply();
  if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
    if (const std::optional<double> value = valueOf(reply.arguments().constFirst())) {
      portal_ = reply.service();
      // The portal is followed from now on: GNOME's answers, even one
      // still on its way, are not taken, and its monitor has no more to do.
      if (monitor_) monitor_->kill();
      take(value);
      return;
    }
  }
  // A portal of the first version knows only `Read`. No portal, or one
  // that does not pass this key on: GNOME's value holds.
  if (method == kReadOne && reply.type() == QDBusMessage::ErrorMessage &&
      QDBusError(reply).type() == QDBusError::UnknownMethod) {
    askPortal(kRead);
  }
}

void DesktopTextScale::settingChanged(const QDBusMessage& message) {
  const QVariantList args = message.arguments();
  if (args.size() < 3 || args.at(0).toString() != kSchema || args.at(1).toString() != kKey) return;
  if (!portal_.isEmpty() && message.service() == portal_) {
    if (const std::optional<double> value = valueOf(args.at(2))) take(value);
    return;
  }
  // Anyone on the bus may send this signal: the portal itself is asked.
  askPortal(kReadOne);
}

void DesktopTextScale::askGnome() {
  if (gsettings_.isEmpty()) return;
  // The monitor first, so no change between the reading and the watching
  // is missed.
  monitor_ = new QProcess(this);
  connect(monitor_, &QProcess::readyReadStandardOutput, this, [this] {
    monitorLine_ += QString::fromUtf8(monitor_->readAllStandardOutput());
    qsizetype end;
    while ((end = monitorLine_.indexOf(QLatin1Char('\n'))) >= 0) {
      const QString line = monitorLine_.left(end);
      monitorLine_.remove(0, end + 1);
      if (line.trimmed().startsWith(kKey)) takeGnome(fromGsettings(line));
    }
  });
  // The monitor runs as long as TIRLU does, and no longer: killed or
  // crashed, TIRLU cannot stop it, so the kernel ends it with its parent.
  const pid_t parent = ::getpid();
  monitor_->setChildProcessModifier([parent] {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(0);  // the parent died before the line above
  });
  monitor_->start(gsettings_, {QStringLiteral("monitor"), kSchema, kKey});

  auto* get = new QProcess(this);
  connect(get, &QProcess::finished, this, [this, get](int code, QProcess::ExitStatus status) {
    get->deleteLater();
    if (status == QProcess::NormalExit && code == 0) {
      takeGnome(fromGsettings(QString::fromUtf8(get->readAllStandardOutput())));
    } else if (monitor_) {
      // No such setting on this desktop: nothing to watch.
      monitor_->kill();
    }
  });
  connect(get, &QProcess::errorOccurred, this, [get](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) get->deleteLater();
  });
  get->start(gsettings_, {QStringLiteral("get"), kSchema, kKey});
}

void DesktopTextScale::takeGnome(std::optional<double> raw) {
  if (portal_.isEmpty()) take(raw);
}

void DesktopTextScale::take(std::optional<double> raw) {
  const std::optional<double> value = raw ? within(*raw) : std::nullopt;
  if (!value || value == factor_) return;
  factor_ = value;
  emit changed();
}

}  // namespace vamsu::platform
