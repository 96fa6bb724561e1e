#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <map>
#include <set>

#include "platform/desktop/AppScope.h"
#include "platform/desktop/OwnWindow.h"
#include "platform/desktop/WindowControls.h"
#include "platform/files/FileSystem.h"
#include "platform/json/Json.h"
#include "platform/json/SmallJson.h"

namespace vamsu {
namespace {

const QString kSystemd = QStringLiteral("org.freedesktop.systemd1");
const QString kManagerPath = QStringLiteral("/org/freedesktop/systemd1");
const QString kManager = QStringLiteral("org.freedesktop.systemd1.Manager");
const QString kUnit = QStringLiteral("org.freedesktop.systemd1.Unit");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

QDBusMessage managerCall(const QString& method) {
  return QDBusMessage::createMethodCall(kSystemd, kManagerPath, kManager, method);
}

// GNOME asks a window that does not answer whether to force it to quit; a
// frozen app never answers. The check is off while anything is frozen.
QString checkAlive() {
  if (QStandardPaths::findExecutable(QStringLiteral("gsettings")).isEmpty()) return {};
  QProcess get;
  get.start(QStringLiteral("gsettings"),
            {QStringLiteral("get"), QStringLiteral("org.gnome.mutter"), QStringLiteral("check-alive-timeout")});
  if (!get.waitForFinished(3000) || get.exitCode() != 0) return {};
  // "uint32 5000"
  return QString::fromUtf8(get.readAllStandardOutput()).trimmed().split(u' ').last();
}

void setCheckAlive(const QString& value) {
  if (value.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("gsettings")).isEmpty()) return;
  QProcess set;
  set.start(QStringLiteral("gsettings"), {QStringLiteral("set"), QStringLiteral("org.gnome.mutter"),
                                          QStringLiteral("check-alive-timeout"), value});
  set.waitForFinished(3000);
}

// What is frozen now, kept in a file before each freeze so that a later run
// thaws it when this one ended without doing so.
struct FrozenState {
  QStringList units;
  QString checkAlive;  // the value to put back; empty when none was taken

  // Through the one reader: a FIFO, a device, a folder or a file far
  // larger than a list of units ever is reads as no record.
  static FrozenState read(const QString& file) {
    FrozenState state;
    std::optional<Json> record;
    try {
      record = parseSmallJson(FileSystem::real().read(file, FileSystem::kMaxRecordBytes));
    } catch (const FileError&) {
      return state;
    }
    if (!record || !record->is_object()) return state;
    const auto units = record->find("eenheden");
    if (units != record->end() && units->is_array()) {
      for (const Json& unit : *units) {
        // Only app units: the file is no way to thaw anything else.
        if (unit.is_string() && AppScope::idOfUnit(unit.get<std::string>())) {
          state.units << QString::fromStdString(unit.get<std::string>());
        }
      }
    }
    const auto alive = record->find("checkAlive");
    if (alive != record->end() && alive->is_string()) {
      bool number = false;
      const QString value = QString::fromStdString(alive->get<std::string>());
      value.toUInt(&number);
      if (number) state.checkAlive = value;
    }
    return state;
  }

  // Atomically, open to the user only, its folder made when missing.
  bool write(const QString& file) const {
    if (units.isEmpty()) return !QFile::exists(file) || QFile::remove(file);
    Json record = Json::object();
    Json& list = record["eenheden"] = Json::array();
    for (const QString& unit : units) list.push_back(unit.toStdString());
    if (!checkAlive.isEmpty()) record["checkAlive"] = checkAlive.toStdString();
    try {
      FileSystem::real().replace(file, record.dump(2));
    } catch (const FileError&) {
      return false;
    }
    return true;
  }
};

// Receives systemd's news of units; the bus delivers it only from the
// owner of org.freedesktop.systemd1.
class UnitNews final : public QObject {
  Q_OBJECT

 public:
  std::function<void()> unitsChanged;
  std::function<void(const QString& path, const QVariantMap& changed)> propertiesChanged;

 public Q_SLOTS:
  void onUnit(const QDBusMessage&) {
    if (unitsChanged) unitsChanged();
  }
  void onProperties(const QDBusMessage& message) {
    const QList<QVariant> args = message.arguments();
    if (args.size() < 2 || args[0].toString() != kUnit || !propertiesChanged) return;
    propertiesChanged(message.path(), qdbus_cast<QVariantMap>(args[1]));
  }
};

// Where nothing can minimise another app's window (GNOME on Wayland without
// the extension): a locked app's systemd user unit is frozen with the
// kernel's cgroup freezer, and thawed when the lock ends. It keeps its last
// picture on screen but does nothing until then.
class FreezerWindowControl final : public WindowControl {
 public:
  FreezerWindowControl(QDBusConnection bus, AppIdentifier ids, FreezerPlaces places)
      : bus_(std::move(bus)), ids_(std::move(ids)), places_(std::move(places)) {
    news_.unitsChanged = [this] { listSoon(); };
    news_.propertiesChanged = [this](const QString& path, const QVariantMap& changed) {
      if (!changed.contains(QStringLiteral("FreezerState"))) return;
      // Also a thaw behind our back while locked: the sweep freezes it again.
      for (auto& [name, unit] : units_) {
        if (unit.path == path) unit.frozen = changed.value(QStringLiteral("FreezerState")).toString() == u"frozen";
      }
    };
  }

  ~FreezerWindowControl() override { release(); }

  bool start() {
    bus_.connect(kSystemd, kManagerPath, kManager, QStringLiteral("UnitNew"), &news_, SLOT(onUnit(QDBusMessage)));
    bus_.connect(kSystemd, kManagerPath, kManager, QStringLiteral("UnitRemoved"), &news_,
                 SLOT(onUnit(QDBusMessage)));
    bus_.connect(kSystemd, QString(), kProperties, QStringLiteral("PropertiesChanged"), &news_,
                 SLOT(onProperties(QDBusMessage)));
    // systemd sends news of units only to those who asked for it.
    if (bus_.call(managerCall(QStringLiteral("Subscribe"))).type() != QDBusMessage::ReplyMessage) return false;
    const QDBusMessage reply = bus_.call(listCall());
    if (reply.type() != QDBusMessage::ReplyMessage) return false;
    take(reply, false);
    return true;
  }

  std::vector<RunningApp> runningApps() const override {
    RunningAppList apps;
    for (const auto& [name, unit] : units_) apps.add(unit.app, ids_.nameOf(unit.app), unit.frozen);
    return apps.take();
  }

  // Nothing tells which window has the focus.
  std::optional<RunningApp> frontmostApp() const override { return std::nullopt; }

  void hide(const std::string& id) override {
    QStringList freeze;
    for (const auto& [name, unit] : units_) {
      if (unit.app == id && !unit.frozen && !asked_.contains(name)) freeze << name;
    }
    if (freeze.isEmpty()) return;
    // Written down first: a crash between here and the thaw must not leave
    // the app frozen for good.
    FrozenState state = FrozenState::read(places_.stateFile);
    for (const QString& name : freeze) {
      if (!state.units.contains(name)) state.units << name;
    }
    if (!state.write(places_.stateFile)) return;
    const bool first = frozen_.empty();
    for (const QString& name : freeze) {
      frozen_.insert(name);
      asked_.insert(name);
      QDBusMessage call = managerCall(QStringLiteral("FreezeUnit"));
      call << name;
      auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call));
      QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &news_, [this, watcher, name] {
        watcher->deleteLater();
        asked_.erase(name);
        if (watcher->isError()) return;
        if (auto it = units_.find(name); it != units_.end()) it->second.frozen = true;
      });
    }
    // GNOME asks about a silent window only after seconds: the setting
    // follows the freeze, its old value kept in the file before it changes.
    if (first && state.checkAlive.isEmpty()) {
      state.checkAlive = checkAlive();
      if (state.write(places_.stateFile)) setCheckAlive(QStringLiteral("0"));
    }
  }

  void raiseOwnWindow() override { raiseOwnMainWindow(); }

  void release() override {
    if (frozen_.empty()) return;
    const FrozenState state = FrozenState::read(places_.stateFile);
    for (const QString& name : frozen_) {
      QDBusMessage call = managerCall(QStringLiteral("ThawUnit"));
      call << name;
      bus_.call(call, QDBus::Block, 3000);
      if (auto it = units_.find(name); it != units_.end()) it->second.frozen = false;
    }
    frozen_.clear();
    setCheckAlive(state.checkAlive);
    FrozenState{}.write(places_.stateFile);
  }

 private:
  struct Unit {
    std::string app;
    QString path;
    bool frozen = false;
  };

  static QDBusMessage listCall() {
    QDBusMessage call = managerCall(QStringLiteral("ListUnitsByPatterns"));
    call << QStringList{} << QStringList{QStringLiteral("app-*.scope"), QStringLiteral("app-*.service"),
                                         QStringLiteral("snap.*.scope")};
    return call;
  }

  void listSoon() {
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(listCall()));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &news_, [this, watcher] {
      watcher->deleteLater();
      if (!watcher->isError()) take(watcher->reply(), true);
    });
  }

  // ListUnitsByPatterns: a(ssssssouso), name first, active state fourth,
  // object path seventh.
  void take(const QDBusMessage& reply, bool announce) {
    if (reply.arguments().isEmpty()) return;
    std::set<std::string> before;
    for (const auto& [name, unit] : units_) before.insert(unit.app);
    std::map<QString, Unit> now;
    const QDBusArgument list = reply.arguments().front().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
      QString name, description, load, active, sub, following, jobType;
      QDBusObjectPath path, jobPath;
      uint job = 0;
      list.beginStructure();
      list >> name >> description >> load >> active >> sub >> following >> path >> job >> jobType >> jobPath;
      list.endStructure();
      if (active != u"active" && active != u"activating" && active != u"reloading") continue;
      const auto unitApp = AppScope::idOfUnit(name.toStdString());
      if (!unitApp) continue;
      Unit unit;
      const auto known = ids_.idOf({{QString::fromStdString(*unitApp)}, {}, 0});
      unit.app = known.empty() ? *unitApp : known;
      unit.path = path.path();
      if (const auto old = units_.find(name); old != units_.end()) {
        unit.frozen = old->second.frozen;
      } else {
        unit.frozen = freezerState(unit.path) == u"frozen";
      }
      now.emplace(name, std::move(unit));
    }
    list.endArray();
    units_ = std::move(now);
    if (!announce) return;
    std::set<std::string> told;
    for (const auto& [name, unit] : units_) {
      if (!before.contains(unit.app) && told.insert(unit.app).second) {
        tell(Event::Launched, RunningApp{unit.app, ids_.nameOf(unit.app), unit.frozen});
      }
    }
  }

  QString freezerState(const QString& path) {
    QDBusMessage get = QDBusMessage::createMethodCall(kSystemd, path, kProperties, QStringLiteral("Get"));
    get << kUnit << QStringLiteral("FreezerState");
    const QDBusMessage reply = bus_.call(get, QDBus::Block, 3000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return reply.arguments().front().value<QDBusVariant>().variant().toString();
  }

  QDBusConnection bus_;
  mutable AppIdentifier ids_;
  FreezerPlaces places_;
  UnitNews news_;
  std::map<QString, Unit> units_;
  std::set<QString> frozen_;  // frozen by this control, thawed at its end
  std::set<QString> asked_;   // a freeze under way
};

bool onKde() {
  for (const QString& desktop : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':')) {
    if (desktop.compare(QStringLiteral("KDE"), Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

}  // namespace

void thawLeftFrozen(const QDBusConnection& connection, const QString& stateFile) {
  const FrozenState state = FrozenState::read(stateFile);
  if (!QFile::exists(stateFile)) return;
  QDBusConnection bus = connection;
  // Sent without waiting for each answer, so that a long list, or a systemd
  // that does not answer, never holds the start; the bus keeps their order,
  // so they come before anything this run freezes.
  if (!state.units.isEmpty() && bus.isConnected() && bus.interface() &&
      bus.interface()->isServiceRegistered(kSystemd)) {
    for (const QString& name : state.units) {
      QDBusMessage call = managerCall(QStringLiteral("ThawUnit"));
      call << name;
      bus.send(call);
    }
  }
  setCheckAlive(state.checkAlive);
  QFile::remove(stateFile);
}

std::unique_ptr<WindowControl> makeFreezerWindowControl(const QDBusConnection& connection, AppIdentifier ids,
                                                        FreezerPlaces places) {
  // KWin kills a Wayland app that stops answering while it is frozen.
  if (onKde()) return nullptr;
  QDBusConnection bus = connection;
  if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(kSystemd)) return nullptr;
  thawLeftFrozen(bus, places.stateFile);
  auto control = std::make_unique<FreezerWindowControl>(bus, std::move(ids), std::move(places));
  if (!control->start()) return nullptr;
  return control;
}

}  // namespace vamsu

#include "FreezerWindowControl.moc"
