#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>

#include <atomic>

namespace vamsu::testing {

// A session bus of the test's own: a `dbus-daemon` started for it and
// stopped with it, so that no test reaches the desktop the tests run on.
class PrivateBus {
 public:
  PrivateBus() {
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"),
                   QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    // However long a busy machine takes: it says its address or ends.
    if (!daemon_.waitForStarted(-1)) return;
    while (!daemon_.canReadLine() && daemon_.waitForReadyRead(-1)) {
    }
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
  }
  ~PrivateBus() {
    for (const QString& name : names_) QDBusConnection::disconnectFromBus(name);
    daemon_.kill();
    daemon_.waitForFinished(-1);
  }
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  bool running() const { return !address_.isEmpty(); }
  const QString& address() const { return address_; }

  // A new connection to the bus, as another program on it would have.
  QDBusConnection connect() {
    static std::atomic<int> counter{0};
    const QString name = QStringLiteral("tirlu-test-bus-%1").arg(++counter);
    names_.append(name);
    return QDBusConnection::connectToBus(address_, name);
  }

 private:
  QProcess daemon_;
  QString address_;
  QStringList names_;
};

}  // namespace vamsu::testing
