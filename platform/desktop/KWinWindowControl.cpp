/*
 * Drives KWin over D-Bus by writing JavaScript files, having KWin load and run them, and taking
 * JSON reports back on an exported object. The factory probes which object path scheme KWin uses,
 * then builds a control whose start() registers the object before it runs the watch script. Each
 * report that passes the sender check goes through Reports::Meld to take(), which updates the
 * window table and tells the listener what changed. A hide() made during that call travels back in
 * the reply to the report; at other times it becomes a short script. Scripts are tracked by name
 * in loaded_, so that the destructor can unload what is still there.
 */
#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <map>
#include <set>
#include <utility>

#include "platform/desktop/OwnWindow.h"
#include "platform/desktop/WindowControls.h"

namespace vamsu {
namespace {

const QString kKWin = QStringLiteral("org.kde.KWin");
const QString kScripting = QStringLiteral("org.kde.kwin.Scripting");
const QString kScript = QStringLiteral("org.kde.kwin.Script");
// Fixed, unlike the numbered names of the short scripts, so that start() can unload a watch that
// an earlier run left under the same name.
const QString kWatchName = QStringLiteral("tirlu-vensters");

// The names of the scripting API that changed between Plasma 5 and 6.
struct Api {
  // The scripts call list as a function, connect to added as a signal and assign a window to
  // active as a property.
  const char *list, *added, *removed, *activated, *active;
};
constexpr Api kPlasma5{"clientList", "clientAdded", "clientRemoved", "clientActivated", "activeClient"};
constexpr Api kPlasma6{"windowList", "windowAdded", "windowRemoved", "windowActivated", "activeWindow"};

// Makes a JavaScript string literal by writing a one-element JSON array and cutting off its
// brackets: a"b becomes ["a\"b"] and then "a\"b". The JSON writer does the escaping, so a quote or
// backslash in a window title cannot end the literal early.
QString quoted(const QString& text) {
  return QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

// Receives the watch script's reports, from KWin only, and answers each
// with the windows to minimise at once: the script does it on the spot.
class Reports final : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "nl.vamsu.tirlu.Vensters")

 public:
  // What this returns is the D-Bus reply to the report, so it must be complete when the call
  // returns.
  std::function<QStringList(const QJsonObject&)> received;
  QString kwin;  // the unique name that owns org.kde.KWin

 public Q_SLOTS:
  Q_SCRIPTABLE QStringList Meld(const QString& json) {
    // Any program on the bus could call here: only KWin's word counts.
    if (!calledFromDBus() || message().service() != kwin) return {};
    // Text that does not parse, or parses to something other than an object, gets an empty list
    // and leaves the window table as it was.
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
    if (!doc.isObject() || !received) return {};
    return received(doc.object());
  }
};

// KDE Plasma's windows through KWin scripts: a watch script reports every app
// window, its minimised state and the active one; a short script of its own
// minimises an app's windows or activates the own main window.
class KWinWindowControl final : public KnownWindows<QString> {
 public:
  KWinWindowControl(QDBusConnection bus, AppIdentifier ids, QString kwinOwner, bool plasma6)
      : bus_(std::move(bus)), ids_(std::move(ids)), plasma6_(plasma6) {
    // Numbers the object paths, so that two controls in one process do not register the same one:
    // the first gets .../Vensters/1, the next .../Vensters/2.
    static std::atomic<int> made{0};
    path_ = QStringLiteral("/nl/vamsu/tirlu/Vensters/%1").arg(++made);
    reports_.kwin = std::move(kwinOwner);
    // While take() runs, a listener may call hide(), which sees answering_ and puts its windows in
    // answer_. The exchange hands these over as the reply and leaves the list empty, so that the
    // next report does not repeat them.
    reports_.received = [this](const QJsonObject& report) {
      answering_ = true;
      take(report);
      answering_ = false;
      return std::exchange(answer_, {});
    };
  }

  ~KWinWindowControl() override {
    // Loops over a copy, because unload() erases the name from loaded_ while the loop is running.
    for (const QString& name : std::set<QString>(loaded_)) unload(name);
    bus_.unregisterObject(path_);
  }

  bool start() {
    // The object must be there before the watch script runs, or its first report would find no
    // receiver.
    if (!bus_.registerObject(path_, &reports_, QDBusConnection::ExportScriptableSlots)) return false;
    QFile source(QStringLiteral(":/tirlu/kwin/vensters.js"));
    if (!source.open(QIODevice::ReadOnly)) return false;
    const Api& api = plasma6_ ? kPlasma6 : kPlasma5;
    QString script = QString::fromUtf8(source.readAll());
    // The script gets this connection's unique bus name, so its reports reach this process and not
    // another that runs the same program.
    script.replace(QStringLiteral("%SERVICE%"), bus_.baseService())
        .replace(QStringLiteral("%PATH%"), path_)
        .replace(QStringLiteral("%LIST%"), QLatin1String(api.list))
        .replace(QStringLiteral("%ADDED%"), QLatin1String(api.added))
        .replace(QStringLiteral("%REMOVED%"), QLatin1String(api.removed))
        .replace(QStringLiteral("%ACTIVATED%"), QLatin1String(api.activated))
        .replace(QStringLiteral("%ACTIVE%"), QLatin1String(api.active));
    // A watch of an earlier run of ours that ended without unloading it.
    unload(kWatchName);
    // The unload above is not waited for, but it goes out first on the same connection, so it
    // comes before this load of the same name.
    return runScript(kWatchName, script, true);
  }

  // Takes the ids that shownWindows() gives for the app. The table is not changed here: minimised
  // follows when KWin reports the new state.
  void hide(const std::string& id) override {
    const std::vector<QString> shown = shownWindows(id);
    QStringList windows(shown.begin(), shown.end());
    if (windows.isEmpty()) return;
    if (answering_) {
      // Asked while a report is being taken: the answer carries it.
      answer_ << windows;
      return;
    }
    // Each id becomes a literal of its own, so ids a and b give const ids = ["a","b"]. List and
    // method name are filled in by one arg call, which leaves a percent sign inside an id alone.
    for (QString& window : windows) window = quoted(window);
    oneShot(QStringLiteral("const ids = [%1];\n"
                           "const all = workspace.%2();\n"
                           "for (let i = 0; i < all.length; ++i) {\n"
                           "  if (ids.indexOf(String(all[i].internalId)) >= 0) all[i].minimized = true;\n"
                           "}\n")
                .arg(windows.join(u','), QLatin1String((plasma6_ ? kPlasma6 : kPlasma5).list)));
  }

  void raiseOwnWindow() override {
    QWidget* own = ownMainWindow();
    if (!own) return;
    const Api& api = plasma6_ ? kPlasma6 : kPlasma5;
    // The process id alone does not single out a window, so the title must match too, and the
    // first match ends the loop. All four values go into one arg call: a title that holds "%4" is
    // not filled in a second time.
    oneShot(QStringLiteral("const all = workspace.%1();\n"
                           "for (let i = 0; i < all.length; ++i) {\n"
                           "  const w = all[i];\n"
                           "  if (w.pid === %2 && w.normalWindow && !w.minimized && w.caption === %3) {\n"
                           "    workspace.%4 = w;\n"
                           "    break;\n"
                           "  }\n"
                           "}\n")
                .arg(QLatin1String(api.list), QString::number(QCoreApplication::applicationPid()),
                     quoted(own->windowTitle()), QLatin1String(api.active)));
  }

  // A Wayland client cannot ask to stay above: the window, found by its
  // process and title, is kept above by a script, also when it maps later.
  void keepAbove(QWidget* window) override {
    const Api& api = plasma6_ ? kPlasma6 : kPlasma5;
    oneShot(QStringLiteral("function pin(w) {\n"
                           "  if (w.pid === %1 && w.caption === %2) w.keepAbove = true;\n"
                           "}\n"
                           "const all = workspace.%3();\n"
                           "for (let i = 0; i < all.length; ++i) pin(all[i]);\n"
                           "workspace.%4.connect(pin);\n")
                .arg(QString::number(QCoreApplication::applicationPid()), quoted(window->windowTitle()),
                     QLatin1String(api.list), QLatin1String(api.added)));
  }

 private:
  // The window's id is not part of the result; callers use it as the key in windows_. An empty app
  // means that no app was recognised, and take() announces nothing for such a window.
  Window windowFrom(const QJsonObject& v) {
    AppIdentifier::Hints hints;
    hints.ids << v.value(QStringLiteral("app")).toString();
    hints.classes << v.value(QStringLiteral("klasse")).toString() << v.value(QStringLiteral("naam")).toString();
    hints.pid = v.value(QStringLiteral("pid")).toInteger();
    Window w;
    w.app = ids_.idOf(hints);
    w.name = ids_.nameOf(w.app);
    w.minimised = v.value(QStringLiteral("mini")).toBool();
    return w;
  }

  // Must be asked before a new window is put in the table, or that window would itself count as
  // its app's earlier one.
  bool hasApp(const std::string& app) const {
    for (const auto& [id, w] : windows_) {
      if (w.app == app) return true;
    }
    return false;
  }

  void take(const QJsonObject& report) {
    const QString kind = report.value(QStringLiteral("soort")).toString();
    if (kind == u"lijst") {
      // A full list replaces the table and tells no events, so apps that were already open do not
      // count as launched.
      windows_.clear();
      for (const QJsonValue& v : report.value(QStringLiteral("vensters")).toArray()) {
        windows_[v.toObject().value(QStringLiteral("id")).toString()] = windowFrom(v.toObject());
      }
      active_ = report.value(QStringLiteral("actief")).toString();
    } else if (kind == u"nieuw") {
      const QJsonObject v = report.value(QStringLiteral("venster")).toObject();
      Window w = windowFrom(v);
      // Launched goes with an app's first window in the table. With one window of an app known,
      // its second is added silently; once both are gone, the next one counts as a launch again.
      const bool launched = !w.app.empty() && !hasApp(w.app);
      // Copied because w is moved into the table before the event is told, and appOf() needs the
      // table to hold the window by then.
      const std::string app = w.app;
      windows_[v.value(QStringLiteral("id")).toString()] = std::move(w);
      if (launched) tell(Event::Launched, appOf(app));
    } else if (kind == u"venster") {
      const QJsonObject v = report.value(QStringLiteral("venster")).toObject();
      const auto it = windows_.find(v.value(QStringLiteral("id")).toString());
      // A change to a window that is not in the table is dropped, not added: the entry comes from
      // a list or a "nieuw" report.
      if (it == windows_.end()) return;
      const bool was = it->second.minimised;
      it->second.minimised = v.value(QStringLiteral("mini")).toBool();
      // Only the step from minimised to shown is told. A report that repeats the same state, or
      // one that says the window was minimised, just updates the table.
      if (was && !it->second.minimised && !it->second.app.empty()) {
        tell(Event::ShownAgain, appOf(it->second.app));
      }
    } else if (kind == u"weg") {
      windows_.erase(report.value(QStringLiteral("id")).toString());
    } else if (kind == u"actief") {
      // Kept even when the id is not in the table; then no event is told.
      active_ = report.value(QStringLiteral("id")).toString();
      const auto it = windows_.find(active_);
      if (it != windows_.end() && !it->second.app.empty()) tell(Event::Activated, appOf(it->second.app));
    }
  }

  void unload(const QString& name) {
    QDBusMessage call = QDBusMessage::createMethodCall(kKWin, QStringLiteral("/Scripting"), kScripting,
                                                       QStringLiteral("unloadScript"));
    call << name;
    bus_.asyncCall(call);
    // The name goes at once, without waiting for KWin's answer.
    loaded_.erase(name);
  }

  // Loads and runs a script under a name; `wait` for the watch, whose start
  // decides whether this control works at all.
  bool runScript(const QString& name, const QString& text, bool wait) {
    const QString file = folder_.filePath(name + QStringLiteral(".js"));
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) return false;
    out.write(text.toUtf8());
    // The commit puts the whole text under its final name, so KWin, which gets just the path,
    // cannot read a half-written script.
    if (!out.commit()) return false;
    QDBusMessage load = QDBusMessage::createMethodCall(kKWin, QStringLiteral("/Scripting"), kScripting,
                                                       QStringLiteral("loadScript"));
    load << file << name;
    if (wait) {
      const QDBusMessage reply = bus_.call(load);
      if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
      const int id = reply.arguments().front().toInt();
      if (id < 0) return false;
      // Noted before the run call: if that fails, start() fails too, and the destructor still
      // unloads the script.
      loaded_.insert(name);
      return bus_.call(runCall(id)).type() == QDBusMessage::ReplyMessage;
    }
    // Without waiting, the result true says only that the file was written and the load was sent.
    // A later refusal by KWin is dropped without word to the caller.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(load));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [this, watcher, name] {
      watcher->deleteLater();
      const QDBusPendingReply<int> reply = *watcher;
      if (reply.isError() || reply.value() < 0) return;
      loaded_.insert(name);
      bus_.asyncCall(runCall(reply.value()));
      // Done once it ran; its name is free again a moment later.
      QTimer::singleShot(3000, &reports_, [this, name] { unload(name); });
    });
    return true;
  }

  QDBusMessage runCall(int id) const {
    // Script id 7 lives at /Scripting/Script7 on Plasma 6 and at /7 on Plasma 5.
    const QString path = plasma6_ ? QStringLiteral("/Scripting/Script%1").arg(id) : QStringLiteral("/%1").arg(id);
    return QDBusMessage::createMethodCall(kKWin, path, kScript, QStringLiteral("run"));
  }

  void oneShot(const QString& text) {
    // Process 1234 gets tirlu-stap-1234-1, then tirlu-stap-1234-2: a new step need not wait until
    // the one before it is unloaded, and its file does not overwrite the other's.
    runScript(QStringLiteral("tirlu-stap-%1-%2").arg(QCoreApplication::applicationPid()).arg(++shots_), text,
              false);
  }

  QDBusConnection bus_;
  AppIdentifier ids_;
  bool plasma6_;
  QString path_;
  Reports reports_;
  // Holds the script files and is removed with the control.
  QTemporaryDir folder_;
  std::set<QString> loaded_;
  int shots_ = 0;
  // True just while a report is in take(); it decides whether hide() fills answer_ or sends a
  // script.
  bool answering_ = false;
  QStringList answer_;
};

// Plasma 6 names a loaded script /Scripting/Script<id>, Plasma 5 /<id>: an
// empty script tells which one runs here.
std::optional<bool> isPlasma6(QDBusConnection& bus, const QString& folder) {
  const QString file = folder + QStringLiteral("/tirlu-proef.js");
  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly)) return std::nullopt;
  out.write("// TIRLU asks which KWin runs here.\n");
  if (!out.commit()) return std::nullopt;
  const QString name = QStringLiteral("tirlu-proef-%1").arg(QCoreApplication::applicationPid());
  QDBusMessage load = QDBusMessage::createMethodCall(kKWin, QStringLiteral("/Scripting"), kScripting,
                                                     QStringLiteral("loadScript"));
  // The script is loaded but not run: loading it is enough to get an id to look for.
  load << file << name;
  const QDBusMessage reply = bus.call(load);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
  const int id = reply.arguments().front().toInt();
  std::optional<bool> six;
  if (id >= 0) {
    // An answer alone does not prove that a script lives at the path, so its description must also
    // name the script interface.
    auto introspect = [&](const QString& path) {
      QDBusMessage call = QDBusMessage::createMethodCall(
          kKWin, path, QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"));
      const QDBusMessage answer = bus.call(call);
      return answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty() &&
             answer.arguments().front().toString().contains(kScript);
    };
    // When neither path shows a script, six stays empty and the factory makes no control.
    if (introspect(QStringLiteral("/Scripting/Script%1").arg(id))) six = true;
    else if (introspect(QStringLiteral("/%1").arg(id))) six = false;
  }
  QDBusMessage unload = QDBusMessage::createMethodCall(kKWin, QStringLiteral("/Scripting"), kScripting,
                                                       QStringLiteral("unloadScript"));
  unload << name;
  // Waits for the answer, so that KWin is done with the probe before the caller's temporary folder
  // goes.
  bus.call(unload);
  return six;
}

}  // namespace

std::unique_ptr<WindowControl> makeKWinWindowControl(const QDBusConnection& connection, AppIdentifier ids) {
  QDBusConnection bus = connection;
  if (!bus.isConnected() || !bus.interface()) return nullptr;
  // Incoming messages carry their sender's unique name, such as :1.23, and not org.kde.KWin.
  // Meld() compares with that, so the owner is looked up here.
  const QString owner = bus.interface()->serviceOwner(kKWin);
  if (owner.isEmpty()) return nullptr;
  QTemporaryDir probe;
  const auto six = isPlasma6(bus, probe.path());
  if (!six) return nullptr;
  auto control = std::make_unique<KWinWindowControl>(bus, std::move(ids), owner, *six);
  // On failure the control is destroyed here, which unloads what it had loaded and takes its
  // object off the bus.
  if (!control->start()) return nullptr;
  return control;
}

}  // namespace vamsu

#include "KWinWindowControl.moc"
