#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWidget>

#include <map>
#include <set>

#include <cstdio>

#include "platform/desktop/OwnWindow.h"
#include "platform/desktop/WindowControls.h"

namespace vamsu {
namespace {

const QString kName = QStringLiteral("nl.vamsu.tirlu.Vensters");
const QString kPath = QStringLiteral("/nl/vamsu/tirlu/Vensters");
const QString kInterface = QStringLiteral("nl.vamsu.tirlu.Vensters");

// Takes the extension's signals. The bus delivers them only from the name's
// owner, so no other program can speak for the shell.
class Signals final : public QObject {
  Q_OBJECT

 public:
  std::function<void(const QString&)> changed, focused;

 public Q_SLOTS:
  void onChanged(const QString& json) {
    if (changed) changed(json);
  }
  void onFocus(const QString& id) {
    if (focused) focused(id);
  }
};

// GNOME Shell on Wayland through the own extension's D-Bus API: the window
// list and focus as it reports them, minimising by window id.
class GnomeShellWindowControl final : public KnownWindows<QString> {
 public:
  GnomeShellWindowControl(QDBusConnection bus, AppIdentifier ids) : bus_(std::move(bus)), ids_(std::move(ids)) {
    signals_.changed = [this](const QString& json) { take(json, true); };
    signals_.focused = [this](const QString& id) { focus(id); };
  }

  ~GnomeShellWindowControl() override {
    bus_.disconnect(kName, kPath, kInterface, QStringLiteral("Veranderd"), &signals_, SLOT(onChanged(QString)));
    bus_.disconnect(kName, kPath, kInterface, QStringLiteral("Focus"), &signals_, SLOT(onFocus(QString)));
  }

  bool start() {
    if (!bus_.connect(kName, kPath, kInterface, QStringLiteral("Veranderd"), &signals_,
                      SLOT(onChanged(QString))) ||
        !bus_.connect(kName, kPath, kInterface, QStringLiteral("Focus"), &signals_, SLOT(onFocus(QString)))) {
      return false;
    }
    const QDBusMessage reply = bus_.call(call(QStringLiteral("Lijst")));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
    take(reply.arguments().front().toString(), false);
    return true;
  }

  void hide(const std::string& id) override {
    const std::vector<QString> shown = shownWindows(id);
    QStringList windows(shown.begin(), shown.end());
    if (windows.isEmpty()) return;
    QDBusMessage message = call(QStringLiteral("Minimaliseer"));
    message << windows;
    bus_.asyncCall(message);
  }

  void raiseOwnWindow() override {
    if (QWidget* own = ownMainWindow()) {
      QDBusMessage message = call(QStringLiteral("Activeer"));
      message << static_cast<uint>(QCoreApplication::applicationPid()) << own->windowTitle();
      bus_.asyncCall(message);
    }
  }

  void keepAbove(QWidget* window) override {
    QDBusMessage message = call(QStringLiteral("BovenHouden"));
    message << static_cast<uint>(QCoreApplication::applicationPid()) << window->windowTitle();
    bus_.asyncCall(message);
  }

 private:
  static QDBusMessage call(const QString& method) {
    return QDBusMessage::createMethodCall(kName, kPath, kInterface, method);
  }

  void take(const QString& json, bool announce) {
    std::set<std::string> before;
    for (const auto& [id, w] : windows_) before.insert(w.app);
    std::map<QString, Window> now;
    std::vector<std::string> launched, shownAgain;
    for (const QJsonValue& value : QJsonDocument::fromJson(json.toUtf8()).array()) {
      const QJsonObject v = value.toObject();
      const QString id = v.value(QStringLiteral("id")).toString();
      AppIdentifier::Hints hints;
      // The tracker names unmatched windows "window:<n>": no entry's id.
      hints.ids << v.value(QStringLiteral("app")).toString() << v.value(QStringLiteral("sandbox")).toString()
                << v.value(QStringLiteral("gtk")).toString();
      hints.classes << v.value(QStringLiteral("klasse")).toString()
                    << v.value(QStringLiteral("instantie")).toString();
      hints.pid = v.value(QStringLiteral("pid")).toInteger();
      Window w;
      w.app = ids_.idOf(hints);
      w.name = ids_.nameOf(w.app);
      w.minimised = v.value(QStringLiteral("mini")).toBool();
      if (const auto old = windows_.find(id); old != windows_.end()) {
        if (old->second.minimised && !w.minimised && !w.app.empty()) shownAgain.push_back(w.app);
      } else if (!w.app.empty() && !before.contains(w.app)) {
        before.insert(w.app);
        launched.push_back(w.app);
      }
      now.emplace(id, std::move(w));
    }
    windows_ = std::move(now);
    if (!announce) return;
    for (const std::string& app : launched) tell(Event::Launched, appOf(app));
    for (const std::string& app : shownAgain) tell(Event::ShownAgain, appOf(app));
  }

  void focus(const QString& id) {
    active_ = id;
    const auto it = windows_.find(id);
    if (it != windows_.end() && !it->second.app.empty()) tell(Event::Activated, appOf(it->second.app));
  }

  QDBusConnection bus_;
  AppIdentifier ids_;
  Signals signals_;
};

}  // namespace

bool installGnomeExtension(const QString& dataHome, const QString& source) {
  // Without TIRLU's own copy there is nothing for the shell to load.
  if (!QFileInfo(source + QStringLiteral("/metadata.json")).isFile()) return false;
  const QString folder = dataHome + QStringLiteral("/gnome-shell/extensions");
  const QString link = folder + QStringLiteral("/tirlu@vamsu.nl");
  const QFileInfo present(link);
  // A folder of its own there is an install into the user's data folder
  // (PREFIX=~/.local), or a copy an earlier TIRLU wrote: the shell loads it
  // as it is, and neither is this run's to replace.
  if (present.isDir() && !present.isSymLink()) return QFileInfo(link + QStringLiteral("/metadata.json")).isFile();
  if (present.exists() && present.canonicalFilePath() == QFileInfo(source).canonicalFilePath()) return true;
  if (!QDir().mkpath(folder)) return false;
  // A link to another copy (another build, another install) is replaced in
  // one step: the new link is made beside it and renamed over it.
  const QString made = link + QStringLiteral(".nieuw");
  QFile::remove(made);
  if (!QFile::link(source, made)) return false;
  if (::rename(QFile::encodeName(made).constData(), QFile::encodeName(link).constData()) != 0) {
    QFile::remove(made);
    return false;
  }
  return true;
}

std::unique_ptr<WindowControl> makeGnomeShellWindowControl(const QDBusConnection& connection, AppIdentifier ids) {
  QDBusConnection bus = connection;
  if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(kName)) return nullptr;
  auto control = std::make_unique<GnomeShellWindowControl>(bus, std::move(ids));
  if (!control->start()) return nullptr;
  return control;
}

}  // namespace vamsu

#include "GnomeShellWindowControl.moc"
