#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <optional>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/SlotClient.h"
#include "tests/support/Waiting.h"

namespace vamsu::testing {

// Real desktops for the lock's hiding tests, each started on its own
// display with a private session bus; a desktop whose programs are missing
// or cannot start here says why in skipReason().
namespace SlotDesktops {

inline bool has(const char* program) {
  return !QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty();
}

// Waits, running the event loop, until `done()` or, with `process`, until
// that ended; whether `done()` came. No deadline: a desktop on a busy
// machine comes later, not never (see `testing::waitUntil`). A look may ask
// the desktop's own tools: one every 20 ms.
inline bool waitUntil(const std::function<bool()>& done, const QProcess* process = nullptr,
                      const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
  bool came = false;
  testing::waitUntil([&] { return (came = done()) || (process && process->state() == QProcess::NotRunning); },
                     file, line, 20);
  return came;
}

// Brings the client's window forward the way a user's switcher does: an
// EWMH activation request on X11 (Xwayland included), the compositor's own
// command on Sway.
inline bool activate(const QString& kind, const SlotClient& client,
                     const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
  QProcess tool;
  tool.setProcessEnvironment(env);
  if (kind == u"gnome") {
    // The shell's own activation, as its switcher makes it (an X11 request
    // without a timestamp only marks the window as wanting attention).
    tool.start(QStringLiteral("dbus-send"),
               {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                QStringLiteral("--dest=nl.vamsu.tirlu.Vensters"), QStringLiteral("/nl/vamsu/tirlu/Vensters"),
                QStringLiteral("nl.vamsu.tirlu.Vensters.Activeer"),
                QStringLiteral("uint32:%1").arg(client.pid()), QStringLiteral("string:Slotklant")});
  } else if (kind == u"wlroots") {
    tool.start(QStringLiteral("swaymsg"),
               {QStringLiteral("[class=\"SlotKlant\"] focus")});
  } else {
    tool.start(QStringLiteral("wmctrl"),
               {QStringLiteral("-i"), QStringLiteral("-a"), QString::number(client.window())});
  }
  return tool.waitForFinished(-1) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

// A process stopped with the session.
class Child {
 public:
  QProcess process;
  ~Child() {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
      process.kill();
      process.waitForFinished(-1);
    }
  }
};

// A private bus daemon (session configuration), its address once started.
inline QString startBus(Child& bus) {
  bus.process.start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--session"), QStringLiteral("--nofork"),
                     QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
  if (!bus.process.waitForStarted(-1)) return {};
  while (!bus.process.canReadLine() && bus.process.waitForReadyRead(-1)) {
  }
  return QString::fromUtf8(bus.process.readLine()).trimmed();
}

// What an X11 client of a Wayland desktop with Xwayland sees: that desktop's
// session, its bus and its Xwayland display.
inline QProcessEnvironment waylandClientEnvironment(const QString& desktop, const QString& display,
                                                    const QString& xauthority, const QString& socket,
                                                    const QString& runtime, const QString& bus) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), display);
  if (!xauthority.isEmpty()) env.insert(QStringLiteral("XAUTHORITY"), xauthority);
  env.insert(QStringLiteral("WAYLAND_DISPLAY"), socket);
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
  env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus);
  env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
  env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), desktop);
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  return env;
}

// Xwayland needs its socket folder, shared by all users.
inline bool x11SocketFolder() {
  const QByteArray folder = "/tmp/.X11-unix";
  struct stat info {};
  if (::stat(folder.constData(), &info) != 0) {
    if (::mkdir(folder.constData(), 01777) != 0) return false;
    ::chmod(folder.constData(), 01777);
    return true;
  }
  // Xwayland refuses a folder without the sticky bit.
  return (info.st_mode & 01777) == 01777 || ::chmod(folder.constData(), 01777) == 0;
}

inline QString privateFolder(const QTemporaryDir& dir, const QString& name) {
  const QString folder = dir.filePath(name);
  QDir().mkpath(folder);
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  return folder;
}

// The file's text once `writer` put it in place (written whole under
// another name, then moved there); empty when it ended first.
inline QString readWhenThere(const QString& file, const QProcess& writer) {
  waitUntil([&] { return QFile::exists(file); }, &writer);
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll()).trimmed();
}

inline bool onBus(const QString& address, const QString& name) {
  QProcess ask;
  ask.start(QStringLiteral("dbus-send"),
            {QStringLiteral("--bus=") + address, QStringLiteral("--print-reply"),
             QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
             QStringLiteral("org.freedesktop.DBus.NameHasOwner"), QStringLiteral("string:") + name});
  return ask.waitForFinished(-1) && ask.readAllStandardOutput().contains("boolean true");
}

// Whether Sway shows the client's window: it keeps no minimised windows, and
// a hidden one lives in its scratchpad. None when Sway does not answer.
inline std::optional<bool> swayShows(const QString& windowClass) {
  QProcess tool;
  tool.start(QStringLiteral("swaymsg"), {QStringLiteral("-r"), QStringLiteral("-t"), QStringLiteral("get_tree")});
  if (!tool.waitForFinished(-1) || tool.exitCode() != 0) return std::nullopt;
  std::function<std::optional<bool>(const QJsonObject&)> find = [&](const QJsonObject& node) -> std::optional<bool> {
    if (node.value(QStringLiteral("window_properties")).toObject().value(QStringLiteral("class")).toString() ==
        windowClass) {
      return node.value(QStringLiteral("visible")).toBool();
    }
    for (const char* children : {"nodes", "floating_nodes"}) {
      for (const QJsonValue& child : node.value(QLatin1String(children)).toArray()) {
        if (auto found = find(child.toObject())) return found;
      }
    }
    return std::nullopt;
  };
  return find(QJsonDocument::fromJson(tool.readAllStandardOutput()).object());
}

// When the client's window was seen hidden (or shown, `hidden` false) after
// `since` ms of its life: its own report where the desktop tells it (X11),
// else the compositor's tree; -1 when the client ended first.
inline qint64 seen(const QString& kind, SlotClient& client, bool hidden, qint64 since) {
  if (kind != u"wlroots") return client.waitFor(hidden ? "geminimaliseerd" : "normaal", since);
  qint64 at = -1;
  waitUntil([&] {
    const auto shows = swayShows(QStringLiteral("SlotKlant"));
    if (shows && *shows != hidden) at = client.now();
    return at >= 0 || !client.running();
  });
  return at;
}

}  // namespace SlotDesktops

// kwin_wayland with a virtual output and Xwayland.
class KWinSession {
 public:
  KWinSession() {
    using namespace SlotDesktops;
    const QString kwin = QStandardPaths::findExecutable(QStringLiteral("kwin_wayland"));
    if (kwin.isEmpty()) {
      skip_ = QStringLiteral("kwin_wayland is not installed");
      return;
    }
    if (!has("wmctrl") || !has("dbus-daemon")) {
      skip_ = QStringLiteral("needs wmctrl and dbus-daemon");
      return;
    }
    if (!x11SocketFolder()) {
      skip_ = QStringLiteral("no /tmp/.X11-unix for Xwayland");
      return;
    }
    // The installed binary carries a file capability that a container
    // without it refuses to start; a copy carries none.
    const QString copy = dir_.filePath(QStringLiteral("kwin_wayland"));
    QFile::copy(kwin, copy);
    bus_ = startBus(busDaemon_);
    runtime_ = privateFolder(dir_, QStringLiteral("run"));
    socket_ = QStringLiteral("tirlu-kwin-%1").arg(QCoreApplication::applicationPid());
    const QString envFile = dir_.filePath(QStringLiteral("x11"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY"}) env.remove(name);
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_);
    env.insert(QStringLiteral("HOME"), dir_.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("KWIN_COMPOSE"), QStringLiteral("Q"));
    kwin_.process.setProcessEnvironment(env);
    kwin_.process.setProcessChannelMode(QProcess::MergedChannels);
    // KWin hands the programs it starts the X11 display it made.
    kwin_.process.start(copy, {QStringLiteral("--virtual"), QStringLiteral("--xwayland"),
                               QStringLiteral("--socket"), socket_, QStringLiteral("--no-lockscreen"),
                               QStringLiteral("--no-global-shortcuts"), QStringLiteral("--no-kactivities"),
                               QStringLiteral("sh -c 'echo \"$DISPLAY $XAUTHORITY\" > ") + envFile +
                                   QStringLiteral(".neu && mv ") + envFile + QStringLiteral(".neu ") + envFile +
                                   QStringLiteral("'")});
    if (!kwin_.process.waitForStarted(-1)) {
      skip_ = QStringLiteral("kwin_wayland did not start: ") + kwin_.process.errorString();
      return;
    }
    const QStringList x11 = readWhenThere(envFile, kwin_.process).split(u' ', Qt::SkipEmptyParts);
    if (x11.isEmpty() || !waitUntil([&] { return onBus(bus_, QStringLiteral("org.kde.KWin")); }, &kwin_.process)) {
      skip_ = QStringLiteral("kwin_wayland cannot run here: ") +
              QString::fromUtf8(kwin_.process.readAll()).right(600);
      return;
    }
    display_ = x11.value(0);
    xauthority_ = x11.value(1);
  }

  QString skipReason() const { return skip_; }

  QProcessEnvironment environment() const {
    return SlotDesktops::waylandClientEnvironment(QStringLiteral("KDE"), display_, xauthority_, socket_, runtime_,
                                                  bus_);
  }

 private:
  QTemporaryDir dir_;
  SlotDesktops::Child busDaemon_, kwin_;
  QString skip_, bus_, runtime_, socket_, display_, xauthority_;
};

// GNOME Shell headless with a virtual monitor and the own extension
// enabled, and a second private bus standing in for the system bus.
class GnomeSession {
 public:
  explicit GnomeSession(const std::function<void(const QString& dataHome)>& installExtension = {}) {
    using namespace SlotDesktops;
    if (!has("gnome-shell")) {
      skip_ = QStringLiteral("gnome-shell is not installed");
      return;
    }
    if (!has("wmctrl") || !has("dbus-daemon")) {
      skip_ = QStringLiteral("needs wmctrl and dbus-daemon");
      return;
    }
    if (!x11SocketFolder()) {
      skip_ = QStringLiteral("no /tmp/.X11-unix for Xwayland");
      return;
    }
    bus_ = startBus(busDaemon_);
    const QString system = startBus(systemDaemon_);
    runtime_ = privateFolder(dir_, QStringLiteral("run"));
    socket_ = QStringLiteral("tirlu-gnome-%1").arg(QCoreApplication::applicationPid());
    const QString data = dir_.filePath(QStringLiteral("data"));
    const QString config = dir_.filePath(QStringLiteral("config"));
    if (installExtension) installExtension(data);
    // The extension enabled beforehand, as the user enables it once.
    QDir().mkpath(config + QStringLiteral("/glib-2.0/settings"));
    QFile keyfile(config + QStringLiteral("/glib-2.0/settings/keyfile"));
    if (keyfile.open(QIODevice::WriteOnly)) {
      // Without a graphics card every animation frame is drawn slowly: the
      // minimising would end long after it began.
      keyfile.write("[org/gnome/shell]\nenabled-extensions=['tirlu@vamsu.nl']\n"
                    "disable-user-extensions=false\n\n"
                    "[org/gnome/desktop/interface]\nenable-animations=false\n");
    }
    keyfile.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY"}) env.remove(name);
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_);
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), system);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_);
    env.insert(QStringLiteral("HOME"), dir_.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), data);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("keyfile"));
    shell_.process.setProcessEnvironment(env);
    shell_.process.setProcessChannelMode(QProcess::MergedChannels);
    shell_.process.start(QStringLiteral("gnome-shell"),
                         {QStringLiteral("--headless"), QStringLiteral("--wayland"),
                          QStringLiteral("--virtual-monitor"), QStringLiteral("1280x800"),
                          QStringLiteral("--wayland-display"), socket_});
    if (!shell_.process.waitForStarted(-1)) {
      skip_ = QStringLiteral("gnome-shell did not start");
      return;
    }
    // The shell names its X11 display in its log.
    static const QRegularExpression named(QStringLiteral("Using public X11 display (:\\d+)"));
    QString log;
    waitUntil(
        [&] {
          shell_.process.waitForReadyRead(20);
          log += QString::fromUtf8(shell_.process.readAll());
          return named.match(log).hasMatch();
        },
        &shell_.process);
    const auto match = named.match(log);
    if (!match.hasMatch() ||
        !waitUntil([&] { return onBus(bus_, QStringLiteral("nl.vamsu.tirlu.Vensters")); }, &shell_.process)) {
      log += QString::fromUtf8(shell_.process.readAll());
      skip_ = QStringLiteral("gnome-shell cannot run here with the extension: ") + log.right(800);
      return;
    }
    display_ = match.captured(1);
    for (const QString& name : QDir(runtime_).entryList({QStringLiteral(".mutter-Xwaylandauth.*")},
                                                        QDir::Files | QDir::Hidden)) {
      xauthority_ = runtime_ + u'/' + name;
    }
  }

  QString skipReason() const { return skip_; }
  QString busAddress() const { return bus_; }

  QProcessEnvironment environment() const {
    return SlotDesktops::waylandClientEnvironment(QStringLiteral("GNOME"), display_, xauthority_, socket_, runtime_,
                                                  bus_);
  }

 private:
  QTemporaryDir dir_;
  SlotDesktops::Child busDaemon_, systemDaemon_, shell_;
  QString skip_, bus_, runtime_, socket_, display_, xauthority_;
};

// Sway, headless, with Xwayland. Sway refuses to run as root: a root test
// runs it as the user "nobody".
class SwaySession {
 public:
  SwaySession() {
    using namespace SlotDesktops;
    if (!has("sway") || !has("swaymsg")) {
      skip_ = QStringLiteral("sway is not installed");
      return;
    }
    if (!x11SocketFolder()) {
      skip_ = QStringLiteral("no /tmp/.X11-unix for Xwayland");
      return;
    }
    QStringList program{QStringLiteral("sway"), QStringLiteral("-c"), dir_.filePath(QStringLiteral("config"))};
    uid_t owner = ::getuid();
    gid_t group = ::getgid();
    if (owner == 0) {
      const passwd* nobody = ::getpwnam("nobody");
      if (!nobody || !has("setpriv")) {
        skip_ = QStringLiteral("sway does not run as root, and there is no user nobody to run it as");
        return;
      }
      owner = nobody->pw_uid;
      group = nobody->pw_gid;
      runAs_ = QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=%1").arg(owner),
                           QStringLiteral("--regid=%1").arg(group), QStringLiteral("--clear-groups")};
      program = runAs_ + program;
    }
    // The folder is passed through by its owner's helpers; the runtime
    // folder inside belongs to Sway's user alone.
    QFile::setPermissions(dir_.path(), QFileDevice::Permissions(0x7711));
    runtime_ = dir_.filePath(QStringLiteral("run"));
    QDir().mkpath(runtime_);
    if (::chown(QFile::encodeName(runtime_).constData(), owner, group) != 0) {
      skip_ = QStringLiteral("cannot give Sway its runtime folder");
      return;
    }
    QFile::setPermissions(runtime_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile config(dir_.filePath(QStringLiteral("config")));
    if (!config.open(QIODevice::WriteOnly)) return;
    config.write("xwayland enable\n"
                 "exec sh -c 'echo \"$DISPLAY\" > $XDG_RUNTIME_DIR/x11.neu && mv $XDG_RUNTIME_DIR/x11.neu $XDG_RUNTIME_DIR/x11'\n");
    config.close();
    QFile::setPermissions(config.fileName(), QFileDevice::Permissions(0x6444));

    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_);
    env.insert(QStringLiteral("HOME"), runtime_);
    env.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
    env.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
    env.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
    sway_.process.setProcessEnvironment(env);
    sway_.process.setProcessChannelMode(QProcess::MergedChannels);
    sway_.process.start(program.takeFirst(), program);
    if (!sway_.process.waitForStarted(-1)) {
      skip_ = QStringLiteral("sway did not start");
      return;
    }
    display_ = readWhenThere(runtime_ + QStringLiteral("/x11"), sway_.process);
    for (const QString& name : QDir(runtime_).entryList(QDir::System | QDir::Hidden)) {
      if (name.startsWith(QStringLiteral("sway-ipc."))) swaysock_ = runtime_ + u'/' + name;
      if (name.startsWith(QStringLiteral("wayland-")) && !name.endsWith(QStringLiteral(".lock"))) wayland_ = name;
    }
    if (display_.isEmpty() || swaysock_.isEmpty() || wayland_.isEmpty()) {
      skip_ = QStringLiteral("sway cannot run here: ") + QString::fromUtf8(sway_.process.readAll()).right(800);
    }
  }

  QString skipReason() const { return skip_; }
  // What runs a program as Sway's user: its X server lets in no other.
  QStringList runAs() const { return runAs_; }

  QProcessEnvironment environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    env.remove(QStringLiteral("XAUTHORITY"));
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), wayland_);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_);
    env.insert(QStringLiteral("HOME"), runtime_);
    env.insert(QStringLiteral("SWAYSOCK"), swaysock_);
    // No session bus: nothing of this desktop lives there.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("sway"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return env;
  }

 private:
  QTemporaryDir dir_;
  SlotDesktops::Child sway_;
  QStringList runAs_;
  QString skip_, runtime_, display_, swaysock_, wayland_;
};

}  // namespace vamsu::testing
