#pragma once

#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace vamsu {

// Desktops start each app in a systemd unit of its own whose name carries the
// app's desktop-file id: "app-gnome-org.gnome.Nautilus-4242.scope",
// "app-org.kde.dolphin-<uuid>.scope", "app-flatpak-org.foo.Bar-7.scope",
// "app-firefox\x2desr@<random>.service", "snap.vlc.vlc-<uuid>.scope".
namespace AppScope {

// The id a unit name carries; none for a unit that is no app's.
std::optional<std::string> idOfUnit(std::string_view unit);

// The unit a process lives in, from the last path step of its cgroup v2 line
// in /proc/<pid>/cgroup; empty when unreadable.
QString unitOfProcess(qint64 pid, const QString& procRoot = QStringLiteral("/proc"));

// Both in one step.
std::optional<std::string> idOfProcess(qint64 pid, const QString& procRoot = QStringLiteral("/proc"));

}  // namespace AppScope
}  // namespace vamsu
