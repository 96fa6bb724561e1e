/*
 * Derives an app's id from the systemd unit its process runs in. idOfProcess takes the unit name
 * from the process's cgroup path and has idOfUnit cut away prefix, launcher, random part and
 * suffix. Names of another shape give no id.
 */
#include "platform/desktop/AppScope.h"

#include <QFile>

namespace vamsu::AppScope {
namespace {

// systemd writes every byte outside [A-Za-z0-9:_.] of a name as "\xNN".
std::string unescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // "my\x2dapp" becomes "my-app"; a sequence that is cut short or does not parse as hex is
    // copied as it stands.
    if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
      bool ok = false;
      const int byte = QByteArray(text.data() + i + 2, 2).toInt(&ok, 16);
      if (ok) {
        out += static_cast<char>(byte);
        // Together with the loop's own step this passes all four characters.
        i += 3;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

}  // namespace

std::optional<std::string> idOfUnit(std::string_view unit) {
  if (unit.starts_with("snap.")) {
    // snap.<snap>.<app>-<uuid>.scope; the snap's entry is "<snap>_<app>".
    if (!unit.ends_with(".scope")) return std::nullopt;
    // 5 and 6 are the lengths of "snap." and ".scope".
    std::string_view rest = unit.substr(5, unit.size() - 5 - 6);
    const auto dash = rest.rfind('-');
    if (dash == std::string_view::npos) return std::nullopt;
    rest = rest.substr(0, dash);
    const auto dot = rest.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == rest.size()) return std::nullopt;
    return std::string(rest.substr(0, dot)) + '_' + std::string(rest.substr(dot + 1));
  }
  if (!unit.starts_with("app-")) return std::nullopt;
  // For example, "app-gnome-org.example.Notes-4711.scope" loses "app-" and ".scope", then "-4711",
  // then "gnome-", leaving "org.example.Notes".
  std::string_view rest = unit.substr(4);
  if (rest.ends_with(".scope")) {
    rest.remove_suffix(6);
    // The random part follows the last dash; the id's own dashes are escaped.
    const auto dash = rest.rfind('-');
    if (dash == std::string_view::npos) return std::nullopt;
    rest = rest.substr(0, dash);
  } else if (rest.ends_with(".service")) {
    rest.remove_suffix(8);
    // The instance after "@" goes before the launcher is looked for, so a dash inside it is not
    // taken for the launcher's.
    if (const auto at = rest.find('@'); at != std::string_view::npos) rest = rest.substr(0, at);
  } else {
    return std::nullopt;
  }
  // What stands before an unescaped dash is the launcher ("gnome", "flatpak").
  if (const auto dash = rest.find('-'); dash != std::string_view::npos) rest = rest.substr(dash + 1);
  if (rest.empty()) return std::nullopt;
  // Decoded last: an escaped dash turned back earlier would be mistaken for a separator.
  return unescaped(rest);
}

QString unitOfProcess(qint64 pid, const QString& procRoot) {
  if (pid <= 0) return {};
  QFile file(procRoot + QStringLiteral("/%1/cgroup").arg(pid));
  if (!file.open(QIODevice::ReadOnly)) return {};
  while (!file.atEnd()) {
    const QByteArray line = file.readLine().trimmed();
    // "0::" marks the cgroup v2 entry; lines of v1 hierarchies are passed over.
    if (!line.startsWith("0::")) continue;
    const QByteArray path = line.mid(3);
    // The last path segment is the unit. The root group "/" gives an empty name, which idOfProcess
    // reports as no id.
    return QString::fromUtf8(path.mid(path.lastIndexOf('/') + 1));
  }
  return {};
}

std::optional<std::string> idOfProcess(qint64 pid, const QString& procRoot) {
  const QString unit = unitOfProcess(pid, procRoot);
  if (unit.isEmpty()) return std::nullopt;
  return idOfUnit(unit.toStdString());
}

}  // namespace vamsu::AppScope
