#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vamsu {

// One application entry of the freedesktop Desktop Entry Specification.
struct DesktopEntry {
  std::string id;  // the desktop-file id without ".desktop"
  QString path;
  QString name;    // localised
  QString icon;    // a theme name or an absolute path
  QString startupWmClass;
  // Whether a menu shows it here: not NoDisplay nor Hidden, allowed by
  // OnlyShowIn and NotShowIn, and its TryExec program found.
  bool shown = true;
  bool hidden = false;  // Hidden=true: the entry counts as deleted
};

// What decides how entries read on this machine.
struct EntryContext {
  QStringList currentDesktops;  // XDG_CURRENT_DESKTOP, split at ':'
  // The locale's forms to try for localised keys, most precise first
  // ("de_CH@euro", "de_CH", "de@euro", "de").
  QStringList locales;
  // Whether a TryExec program is there; the PATH's by default.
  std::function<bool(const QString&)> canRun;
  // The desktop's icon theme; empty: only "hicolor", every theme's base.
  QString iconTheme;

  // From this process's environment (XDG_CURRENT_DESKTOP, LC_ALL,
  // LC_MESSAGES, LANG).
  static EntryContext fromEnvironment();
  // "de_CH.UTF-8@euro" -> "de_CH@euro", "de_CH", "de@euro", "de".
  static QStringList localesOf(const QString& messagesLocale);
};

// The folders holding "applications": $XDG_DATA_HOME first, then each of
// $XDG_DATA_DIRS, with the XDG base directory defaults when unset.
QStringList applicationDataDirs();

// The folders icons are looked up in, in the order of the freedesktop Icon
// Theme Specification: $HOME/.icons, "icons" in each data folder, then
// "pixmaps" in each data folder (which holds /usr/share/pixmaps).
QStringList iconBaseDirs(const QStringList& dataDirs);

// Finds the file of an entry's icon (its "Icon=" value) for a picture
// `size` pixels across, as the Icon Theme Specification says: an absolute
// path as it stands; a name in the desktop's theme, the themes it inherits
// and then "hicolor", in the folder whose size fits best (png, svg, xpm in
// that order), else as a file of that name directly in a base folder. Each
// theme's folders are listed once, on its first use. Not for use on two
// threads at once.
class IconLookup {
 public:
  IconLookup(QStringList baseDirs, QString theme);
  ~IconLookup();
  std::optional<QString> file(const QString& icon, int size) const;

 private:
  struct Theme;
  const Theme* theme(const QString& name) const;
  std::optional<QString> inTheme(const QString& name, const QString& icon, int size, int depth) const;

  QStringList baseDirs_;
  QString theme_;
  mutable std::map<QString, std::unique_ptr<Theme>> themes_;
};

// Reads one file as an application entry; none when it is not one (another
// type, no name, unreadable). `id` is its desktop-file id.
std::optional<DesktopEntry> readDesktopEntry(const QString& path, const std::string& id,
                                             const EntryContext& context);

// The desktop-file id of a file below one of the data folders: its path
// below "applications" with '/' as '-' and without ".desktop"; else its
// base name without ".desktop".
std::string desktopIdOf(const QString& path, const QStringList& dataDirs);

// Every application entry of the folders, each id once: the first folder
// that has the id decides, also when its entry is hidden. In folder order.
std::vector<DesktopEntry> applicationEntries(const QStringList& dataDirs, const EntryContext& context);

// Finds the entry of a running app from the hints its windows carry.
class DesktopIndex {
 public:
  DesktopIndex() = default;
  explicit DesktopIndex(const std::vector<DesktopEntry>& entries);
  // Every entry of this machine's folders, read now.
  static DesktopIndex load();

  // The id a hint names: an id itself (with or without ".desktop"), a
  // StartupWMClass, or an id in other case; none when no entry matches.
  std::optional<std::string> idFor(const QString& hint) const;
  // The localised name of an id; empty when unknown.
  QString nameOf(const std::string& id) const;
  bool empty() const { return names_.empty(); }

 private:
  std::map<std::string, QString> names_;   // id -> name
  std::map<QString, std::string> wmClass_;  // lower-case StartupWMClass -> id
  std::map<QString, std::string> folded_;   // lower-case id -> id
};

}  // namespace vamsu
