// A desktop notification server for tests: owns org.freedesktop.Notifications
// on the bus at the address given, answers like a real one and prints one
// line per call, flushed, so that a test reads what reached it.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>
#include <QTextStream>
#include <QVariantMap>

#include <cstdio>

class Server final : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  explicit Server(QDBusConnection bus) : bus_(std::move(bus)) {}

 public Q_SLOTS:
  uint Notify(const QString& app, uint replaces, const QString&, const QString& summary, const QString& body,
              const QStringList& actions, const QVariantMap& hints, int) {
    // A non-zero replaces value comes back as the id, so a notice shown again keeps its number.
    // last_ is raised before it is read, so the first fresh notice gets 1 and 0 stays free to mean
    // "replaces nothing".
    const uint id = replaces != 0 ? replaces : ++last_;
    log(QStringLiteral("Notify|%1|%2|%3|%4|%5|%6|%7|%8")
            .arg(app)
            .arg(replaces)
            .arg(summary, body)
            .arg(actions.size())
            .arg(hints.value("category").toString(), hints.value("desktop-entry").toString())
            .arg(id));
    return id;
  }
  void CloseNotification(uint id) {
    log(QStringLiteral("Close|%1").arg(id));
    // The signal is sent from inside the call, ahead of the call's own reply. Reason 3 is the
    // notification specification's number for a notice closed by a CloseNotification call.
    QDBusMessage closed = QDBusMessage::createSignal("/org/freedesktop/Notifications",
                                                     "org.freedesktop.Notifications", "NotificationClosed");
    closed << id << 3u;
    bus_.send(closed);
  }
  // QtDBus sends the return value first and then the reference parameters, so the reply carries
  // four strings.
  QString GetServerInformation(QString& vendor, QString& version, QString& spec) {
    vendor = "tests";
    version = "1";
    spec = "1.2";
    return "notify_server";
  }
  QStringList GetCapabilities() { return {"body"}; }

 private:
  static void log(const QString& line) {
    std::fputs((line + '\n').toUtf8().constData(), stdout);
    // Into a pipe, stdout is buffered in blocks; without the flush a reader would wait for a line
    // already written.
    std::fflush(stdout);
  }

  QDBusConnection bus_;
  uint last_ = 0;
};

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QDBusConnection bus = QDBusConnection::connectToBus(app.arguments().value(1), "notify_server");
  Server server(bus);
  // The object goes on the bus before the name is taken, so whoever sees the name finds the object
  // there.
  if (!bus.registerObject("/org/freedesktop/Notifications", &server, QDBusConnection::ExportAllSlots) ||
      !bus.registerService("org.freedesktop.Notifications")) {
    return 1;
  }
  std::fputs("ready\n", stdout);
  std::fflush(stdout);
  return app.exec();
}

#include "notify_server.moc"
