/*
 * Decides how this session's windows are controlled and builds that control. SessionFacts::gather
 * reads the environment and the session bus, chooseWindowControl turns those facts into a kind
 * without touching either, and makeWindowControl creates it, stepping down to another control when
 * the factory returns none. Before that it links the GNOME extension where it applies and thaws
 * apps an earlier run left frozen. The last resort is a control that sees no apps but can still
 * raise the own window.
 */
#include "platform/desktop/WindowControlChoice.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QGuiApplication>

#include "platform/desktop/OwnWindow.h"
#include "platform/desktop/WindowControls.h"
#include "platform/paths/OwnFiles.h"

namespace vamsu {
namespace {

class NoWindowControl final : public WindowControl {
 public:
  std::vector<RunningApp> runningApps() const override { return {}; }
  std::optional<RunningApp> frontmostApp() const override { return std::nullopt; }
  void hide(const std::string&) override {}
  void raiseOwnWindow() override { raiseOwnMainWindow(); }
};

bool hasDesktop(const QStringList& desktops, const char* name) {
  for (const QString& desktop : desktops) {
    if (desktop.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

// The session type decides when it says x11 or wayland. With any other value, DISPLAY counts only
// while WAYLAND_DISPLAY is unset, because a Wayland session running Xwayland sets both.
bool isX11(const SessionFacts& f) {
  if (f.sessionType == u"x11") return true;
  return f.sessionType != u"wayland" && f.x11Display && !f.waylandDisplay;
}

}  // namespace

std::unique_ptr<WindowControl> makeNoWindowControl() { return std::make_unique<NoWindowControl>(); }

SessionFacts SessionFacts::gather() {
  SessionFacts f;
  if (qGuiApp) f.qtPlatform = QGuiApplication::platformName();
  f.sessionType = qEnvironmentVariable("XDG_SESSION_TYPE").toLower();
  f.desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts);
  f.x11Display = !qEnvironmentVariableIsEmpty("DISPLAY");
  f.waylandDisplay = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
  if (f.qtPlatform == u"offscreen" || f.qtPlatform == u"minimal") return f;  // no desktop to ask
  if (QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface()) {
    f.kwinOnBus = bus->isServiceRegistered(QStringLiteral("org.kde.KWin"));
    f.gnomeExtensionOnBus = bus->isServiceRegistered(QStringLiteral("nl.vamsu.tirlu.Vensters"));
  }
  return f;
}

// The order matters: KDE is settled before the general X11 test, so that KWin is preferred on X11
// too, and X11 before GNOME, so that GNOME on X11 gets xcb. "ubuntu:GNOME" on Wayland matches
// GNOME through its second entry and then depends on the extension's name being on the bus.
WindowControlKind chooseWindowControl(const SessionFacts& f) {
  if (f.qtPlatform == u"offscreen" || f.qtPlatform == u"minimal") return WindowControlKind::None;
  if (hasDesktop(f.desktops, "KDE")) {
    if (f.kwinOnBus) return WindowControlKind::KWin;
    return isX11(f) ? WindowControlKind::X11 : WindowControlKind::None;
  }
  if (isX11(f)) return WindowControlKind::X11;
  if (hasDesktop(f.desktops, "GNOME")) {
    return f.gnomeExtensionOnBus ? WindowControlKind::GnomeShell : WindowControlKind::Freezer;
  }
  return WindowControlKind::Wlroots;
}

QString frozenUnitsFile() {
  // An unset and an empty variable both read as empty here, so both lead to the default under the
  // home directory.
  QString state = qEnvironmentVariable("XDG_STATE_HOME");
  if (state.isEmpty()) state = QDir::homePath() + QStringLiteral("/.local/state");
  return state + QStringLiteral("/TIRLU/bevroren.json");
}

std::unique_ptr<WindowControl> makeWindowControl() {
  const SessionFacts facts = SessionFacts::gather();
  // The extension is there for the user to enable on any GNOME session;
  // the shell reads it at the next log-in.
  if (hasDesktop(facts.desktops, "GNOME") && facts.qtPlatform != u"offscreen") {
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty()) data = QDir::homePath() + QStringLiteral("/.local/share");
    installGnomeExtension(data, OwnFiles::ofThisProgram().gnomeExtension());
  }
  const std::string own = qGuiApp ? QGuiApplication::desktopFileName().toStdString() : std::string();
  // Makes a new identifier per call, as a fallback needs another one after the first was handed to
  // a factory that failed.
  auto ids = [&] { return AppIdentifier(own, QCoreApplication::applicationPid()); };
  const QDBusConnection bus = QDBusConnection::sessionBus();
  // Done before any control is made, so that the thaw cannot undo a freeze of this run.
  if (chooseWindowControl(facts) != WindowControlKind::None) thawLeftFrozen(bus, frozenUnitsFile());
  auto freezer = [&]() -> std::unique_ptr<WindowControl> {
    if (auto control = makeFreezerWindowControl(bus, ids(), {frozenUnitsFile()})) return control;
    return makeNoWindowControl();
  };
  std::unique_ptr<WindowControl> control;
  switch (chooseWindowControl(facts)) {
    case WindowControlKind::None:
      break;
    case WindowControlKind::KWin:
      control = makeKWinWindowControl(bus, ids());
      // KWin without a working script falls back to xcb on X11 only; on Wayland the result stays
      // empty and becomes the control that does nothing, never the freezer.
      if (!control && isX11(facts)) control = makeXcbWindowControl(ids());
      break;
    case WindowControlKind::X11:
      control = makeXcbWindowControl(ids());
      break;
    case WindowControlKind::GnomeShell:
      control = makeGnomeShellWindowControl(bus, ids());
      if (!control) return freezer();
      break;
    case WindowControlKind::Wlroots:
      control = makeWlrWindowControl(ids());
      if (!control) return freezer();
      break;
    case WindowControlKind::Freezer:
      return freezer();
  }
  return control ? std::move(control) : makeNoWindowControl();
}

}  // namespace vamsu
