// A stand-in for the systemd user manager, for the freezer's tests: owns
// org.freedesktop.systemd1 on the bus at the address given and freezes a
// unit by writing its cgroup v2 folder's cgroup.freeze, as systemd does.
//   stdin  "eenheid <name> <cgroup folder>"  a unit appears (UnitNew)
//          "weg <name>"                       it goes (UnitRemoved)
//   stdout "klaar"                            serving
//          "Subscribe", "Freeze <name>", "Thaw <name>"  each call, flushed
//          "gedaan"                           a line of stdin was carried out
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QFile>
#include <QSocketNotifier>
#include <QStringList>
#include <QVariantMap>

#include <cstdio>
#include <map>
#include <memory>

#include <unistd.h>

// One row of the unit list. The ten fields travel in this order as the D-Bus structure
// (ssssssouso), so both operators below must keep to it.
struct UnitRow {
  QString name, description, load, active, sub, following;
  QDBusObjectPath path;
  uint job = 0;
  QString jobType;
  QDBusObjectPath jobPath;
};
Q_DECLARE_METATYPE(UnitRow)

QDBusArgument& operator<<(QDBusArgument& out, const UnitRow& row) {
  out.beginStructure();
  out << row.name << row.description << row.load << row.active << row.sub << row.following << row.path << row.job
      << row.jobType << row.jobPath;
  out.endStructure();
  return out;
}
// This program only sends rows, but registering the type with QtDBus needs the reading operator as
// well.
const QDBusArgument& operator>>(const QDBusArgument& in, UnitRow& row) {
  in.beginStructure();
  in >> row.name >> row.description >> row.load >> row.active >> row.sub >> row.following >> row.path >> row.job >>
      row.jobType >> row.jobPath;
  in.endStructure();
  return in;
}

namespace {

// Flushes each line, since stdout into a pipe is otherwise held back in a buffer while the reader
// waits for it.
void say(const QString& line) {
  std::fputs((line + '\n').toUtf8().constData(), stdout);
  std::fflush(stdout);
}

// Builds a unit's object path: ASCII letters and digits stay, and other bytes become an underscore
// with two hex digits. So "a-b.scope" ends in "a_2db_2escope". An underscore is itself escaped, as
// "_5f", which keeps different names on different paths.
QString pathOf(const QString& name) {
  QString path = QStringLiteral("/org/freedesktop/systemd1/unit/");
  for (const char c : name.toUtf8()) {
    if (std::isalnum(static_cast<unsigned char>(c))) path += QLatin1Char(c);
    else path += QStringLiteral("_%1").arg(static_cast<unsigned char>(c), 2, 16, QLatin1Char('0'));
  }
  return path;
}

// The bus object of one unit, exported for its FreezerState property alone; the class info sets
// the interface name that clients ask for it under.
class Unit final : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.systemd1.Unit")
  Q_PROPERTY(QString FreezerState READ freezerState)

 public:
  Unit(QString name, QString cgroup) : name(std::move(name)), cgroup(std::move(cgroup)) {}
  QString freezerState() const { return frozen ? QStringLiteral("frozen") : QStringLiteral("running"); }
  QString name, cgroup;
  bool frozen = false;
};

// Owns the units and answers the calls. Only the slots are exported, so add and remove can't be
// called over the bus; QDBusContext lets a slot answer with an error.
class Manager final : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.systemd1.Manager")

 public:
  explicit Manager(QDBusConnection bus) : bus_(std::move(bus)) {}

  void add(const QString& name, const QString& cgroup) {
    auto unit = std::make_unique<Unit>(name, cgroup);
    // Registered before UnitNew goes out, so a client that reacts to the signal at once finds the
    // object there.
    bus_.registerObject(pathOf(name), unit.get(), QDBusConnection::ExportAllProperties);
    units_[name] = std::move(unit);
    emitUnit(QStringLiteral("UnitNew"), name);
  }
  void remove(const QString& name) {
    // An unknown name sends no signal.
    if (!units_.erase(name)) return;
    bus_.unregisterObject(pathOf(name));
    emitUnit(QStringLiteral("UnitRemoved"), name);
  }

 public Q_SLOTS:
  void Subscribe() { say(QStringLiteral("Subscribe")); }
  // Ignores both filters and lists the units it holds, sorted by name, so callers have to do their
  // own matching.
  QList<UnitRow> ListUnitsByPatterns(const QStringList&, const QStringList&) {
    QList<UnitRow> rows;
    for (const auto& [name, unit] : units_) {
      UnitRow row;
      row.name = name;
      row.load = QStringLiteral("loaded");
      row.active = QStringLiteral("active");
      row.sub = QStringLiteral("running");
      row.path = QDBusObjectPath(pathOf(name));
      // An object path may not be empty on D-Bus, so "/" stands for no job.
      row.jobPath = QDBusObjectPath(QStringLiteral("/"));
      rows << row;
    }
    return rows;
  }
  void FreezeUnit(const QString& name) { freeze(name, true); }
  void ThawUnit(const QString& name) { freeze(name, false); }

 private:
  // Logs the call before the lookup, so a call for an unknown unit is printed too and then
  // answered with an error. For a known unit it writes the file, updates the flag and announces
  // the change.
  void freeze(const QString& name, bool frozen) {
    say(QStringLiteral("%1 %2").arg(frozen ? "Freeze" : "Thaw", name));
    const auto it = units_.find(name);
    if (it == units_.end()) {
      sendErrorReply(QStringLiteral("org.freedesktop.systemd1.NoSuchUnit"), name);
      return;
    }
    QFile freezer(it->second->cgroup + QStringLiteral("/cgroup.freeze"));
    if (freezer.open(QIODevice::WriteOnly)) freezer.write(frozen ? "1" : "0");
    // Set before the signal is built, because freezerState() below reads this flag.
    it->second->frozen = frozen;
    // QtDBus doesn't announce property changes by itself, so the signal is made by hand: the
    // interface, the changed values, and an empty list of invalidated names.
    QDBusMessage changed = QDBusMessage::createSignal(pathOf(name), QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("PropertiesChanged"));
    changed << QStringLiteral("org.freedesktop.systemd1.Unit")
            << QVariantMap{{QStringLiteral("FreezerState"), it->second->freezerState()}} << QStringList{};
    bus_.send(changed);
  }
  void emitUnit(const QString& signal, const QString& name) {
    QDBusMessage message = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/systemd1"),
                                                      QStringLiteral("org.freedesktop.systemd1.Manager"), signal);
    message << name << QVariant::fromValue(QDBusObjectPath(pathOf(name)));
    bus_.send(message);
  }

  QDBusConnection bus_;
  std::map<QString, std::unique_ptr<Unit>> units_;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // Both types must be known to QtDBus before the manager is exported, or ListUnitsByPatterns
  // could not send its reply.
  qDBusRegisterMetaType<UnitRow>();
  qDBusRegisterMetaType<QList<UnitRow>>();
  if (argc < 2) return 2;
  QDBusConnection bus = QDBusConnection::connectToBus(QString::fromUtf8(argv[1]), QStringLiteral("systemd"));
  Manager manager(bus);
  // The object comes before the name, so a client that sees the name appear can call it right
  // away. A failed connection also ends here, with exit code 1.
  if (!bus.registerObject(QStringLiteral("/org/freedesktop/systemd1"), &manager,
                          QDBusConnection::ExportAllSlots) ||
      !bus.registerService(QStringLiteral("org.freedesktop.systemd1"))) {
    return 1;
  }
  // Unbuffered, so every line waiting in the pipe announces itself.
  QFile in;
  in.open(STDIN_FILENO, QIODevice::ReadOnly | QIODevice::Unbuffered);
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    const QByteArray line = in.readLine();
    // A blank line still holds its newline, so an empty read means the input was closed, and that
    // ends the server.
    if (line.isEmpty()) {
      QCoreApplication::quit();
      return;
    }
    // Splitting on spaces means a folder with a space in it would be cut short; a missing folder
    // becomes an empty string.
    const QStringList words = QString::fromUtf8(line).trimmed().split(u' ', Qt::SkipEmptyParts);
    if (words.size() >= 2 && words[0] == u"eenheid") manager.add(words[1], words.value(2));
    if (words.size() >= 2 && words[0] == u"weg") manager.remove(words[1]);
    // Said for unrecognised lines too, and after the signal was handed to the bus, so the writer
    // can wait for one reply per line.
    say(QStringLiteral("gedaan"));
  });
  // Printed once the name is owned and stdin is being watched, so whoever waits for it can start
  // right away.
  say(QStringLiteral("klaar"));
  return QCoreApplication::exec();
}

#include "systemd_server.moc"
