#pragma once

#include <QDBusConnection>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/AppIdentifier.h"
#include "platform/desktop/WindowControl.h"

namespace vamsu {

// The apps of a desktop's windows (or units), one per id in id order, hidden
// only while every one of its windows is.
class RunningAppList {
 public:
  void add(const std::string& id, const QString& name, bool hidden) {
    auto [it, fresh] = apps_.try_emplace(id, RunningApp{id, name, true});
    it->second.hidden = it->second.hidden && hidden;
  }
  std::vector<RunningApp> take() {
    std::vector<RunningApp> out;
    for (auto& [id, app] : apps_) out.push_back(std::move(app));
    return out;
  }

 private:
  std::map<std::string, RunningApp> apps_;
};

// A control that knows the desktop's windows one by one, by the desktop's own
// key for a window, each with the app it belongs to, and the active one: the
// running apps, the app in front and the windows to minimise are read from
// them the same way on every such desktop.
template <typename Key>
class KnownWindows : public WindowControl {
 public:
  std::vector<RunningApp> runningApps() const override {
    RunningAppList apps;
    for (const auto& [key, w] : windows_) {
      if (!w.app.empty()) apps.add(w.app, w.name, w.minimised);
    }
    return apps.take();
  }

  std::optional<RunningApp> frontmostApp() const override {
    const auto it = windows_.find(active_);
    if (it == windows_.end() || it->second.app.empty()) return std::nullopt;
    return appOf(it->second.app);
  }

 protected:
  struct Window {
    std::string app;
    QString name;
    bool minimised = false;
  };

  // The app with its name, hidden while every one of its windows is.
  RunningApp appOf(const std::string& id) const {
    RunningApp app{id, {}, true};
    for (const auto& [key, w] : windows_) {
      if (w.app != id) continue;
      app.name = w.name;
      app.hidden = app.hidden && w.minimised;
    }
    return app;
  }

  // The app's windows that are not minimised: the ones hiding it minimises.
  std::vector<Key> shownWindows(const std::string& id) const {
    std::vector<Key> shown;
    for (const auto& [key, w] : windows_) {
      if (w.app == id && !w.minimised) shown.push_back(key);
    }
    return shown;
  }

  std::map<Key, Window> windows_;
  Key active_{};
};

// Each desktop's way to watch and hide app windows. Each gives none when its
// desktop is not there to be reached.

// Any X11 session with an EWMH window manager, over xcb on an own connection
// to `display` (DISPLAY when empty).
std::unique_ptr<WindowControl> makeXcbWindowControl(AppIdentifier ids, const QString& display = {});

// KDE Plasma 5 or 6, Wayland or X11: a KWin script loaded over D-Bus that
// reports every window to this process and minimises on request.
std::unique_ptr<WindowControl> makeKWinWindowControl(const QDBusConnection& bus, AppIdentifier ids);

// GNOME Shell with the own extension enabled, over its D-Bus API.
std::unique_ptr<WindowControl> makeGnomeShellWindowControl(const QDBusConnection& bus, AppIdentifier ids);

// Makes <dataHome>/gnome-shell/extensions/tirlu@vamsu.nl, where the shell
// finds the user's extensions when the user next logs in and enables it
// once, a link to `source`: the extension among TIRLU's own files, so that
// the shell runs the copy of the TIRLU that runs (an installed one's, or a
// build's). A copy an earlier version wrote there is replaced. False when
// `source` holds no extension or the link could not be made.
bool installGnomeExtension(const QString& dataHome, const QString& source);

// A wlroots compositor (Sway, labwc, ...) through its foreign-toplevel
// protocol, on an own connection to `display` (WAYLAND_DISPLAY when empty).
std::unique_ptr<WindowControl> makeWlrWindowControl(AppIdentifier ids, const QString& display = {});

// Where no window can be minimised: freezes the app's systemd user unit.
struct FreezerPlaces {
  QString stateFile;  // the units frozen, written before each freeze
};
std::unique_ptr<WindowControl> makeFreezerWindowControl(const QDBusConnection& bus, AppIdentifier ids,
                                                        FreezerPlaces places);

// Thaws what the state file lists, and puts GNOME's check for apps that do
// not answer back as it was: what a run that ended while it had apps frozen
// left behind. Every start does it first.
void thawLeftFrozen(const QDBusConnection& bus, const QString& stateFile);

// Nothing to control: a desktop none of the above reaches, or no desktop.
std::unique_ptr<WindowControl> makeNoWindowControl();

}  // namespace vamsu
