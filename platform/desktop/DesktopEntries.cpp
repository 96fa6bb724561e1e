/*
 * Turns the desktop entry files and icon themes on disk into application entries, icon paths and a
 * lookup from window hints to ids. applicationEntries walks the data folders in priority order,
 * derives each id with desktopIdOf and lets readDesktopEntry judge the file against an
 * EntryContext; DesktopIndex then builds its maps from that list. IconLookup works apart from
 * this, reading a theme on first use and keeping it in themes_. Throughout, the earlier folder,
 * key or entry wins, so the order of the lists passed in decides the results.
 */
#include "platform/desktop/DesktopEntries.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdlib>
#include <set>

namespace vamsu {
namespace {

// The value of a string key with the desktop entry format's escapes undone.
QString unescaped(const QString& raw) {
  // Each escape takes two characters, so an escaped backslash followed by "s" yields a backslash
  // and an "s", not a space. An unknown escape keeps only its second character, and a lone
  // backslash at the end stays as it is.
  QString out;
  out.reserve(raw.size());
  for (qsizetype i = 0; i < raw.size(); ++i) {
    const QChar c = raw[i];
    if (c != u'\\' || i + 1 == raw.size()) {
      out += c;
      continue;
    }
    const QChar e = raw[++i];
    if (e == u's') out += u' ';
    else if (e == u'n') out += u'\n';
    else if (e == u't') out += u'\t';
    else if (e == u'r') out += u'\r';
    else out += e;
  }
  return out;
}

// A closing separator adds no item: "GNOME;KDE;" gives two.
QStringList listOf(const QString& raw) {
  QStringList items;
  for (const QString& item : raw.split(u';', Qt::SkipEmptyParts)) items << item.trimmed();
  return items;
}

bool isTrue(const QString& value) { return value.trimmed() == u"true"; }

// An absolute path is checked as it stands, while a bare name is searched for in PATH.
bool onPath(const QString& program) {
  if (QDir::isAbsolutePath(program)) {
    const QFileInfo file(program);
    return file.isFile() && file.isExecutable();
  }
  return !QStandardPaths::findExecutable(program).isEmpty();
}

// The groups of a desktop-entry-style file: group name to its keys (the
// first of a duplicated key counts).
std::map<QString, std::map<QString, QString>> groupsOf(const QString& path) {
  std::map<QString, std::map<QString, QString>> groups;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return groups;
  // Points into the map's node for the current group. It stays valid as more groups are added,
  // because std::map does not move its elements.
  std::map<QString, QString>* group = nullptr;
  while (!file.atEnd()) {
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    if (line.startsWith(u'[') && line.endsWith(u']')) {
      // A header that occurs twice reopens the same group, so its later keys join the earlier
      // ones.
      group = &groups[line.mid(1, line.size() - 2)];
      continue;
    }
    const auto eq = line.indexOf(u'=');
    // Skips keys before the first header, lines without '=' and lines with nothing before it.
    if (!group || eq <= 0) continue;
    group->emplace(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
  }
  return groups;
}

// The order is also the order of preference between files of one name in one folder.
const QStringList& iconExtensions() {
  static const QStringList all{QStringLiteral("png"), QStringLiteral("svg"), QStringLiteral("xpm")};
  return all;
}

}  // namespace

// One icon theme: its folders with their sizes, the themes it inherits and
// every icon file its folders hold in any base folder, by icon name.
struct IconLookup::Theme {
  enum class Kind { fixed, scalable, threshold };
  struct Dir {
    int size = 0, scale = 1, min = 0, max = 0, threshold = 2;
    Kind kind = Kind::threshold;
    // Whether the folder is meant for exactly this size. With size 48 and threshold 2, a threshold
    // folder takes 46 to 50. Folders of another scale never match here, but can still be chosen by
    // distance.
    bool matches(int want) const {
      if (scale != 1) return false;
      switch (kind) {
        case Kind::fixed: return size == want;
        case Kind::scalable: return min <= want && want <= max;
        case Kind::threshold: return size - threshold <= want && want <= size + threshold;
      }
      return false;
    }
    // How many pixels the wanted size lies from what the folder offers, with its scale multiplied
    // in. A scalable folder of 16 to 64 at scale 2 covers 32 to 128, so 24 is 8 away, 150 is 22
    // away and 100 is 0 away.
    int distance(int want) const {
      switch (kind) {
        case Kind::fixed: return std::abs(size * scale - want);
        case Kind::scalable:
          if (want < min * scale) return min * scale - want;
          if (want > max * scale) return want - max * scale;
          return 0;
        case Kind::threshold:
          if (want < (size - threshold) * scale) return min * scale - want;
          if (want > (size + threshold) * scale) return want - max * scale;
          return 0;
      }
      return 0;
    }
  };
  struct Found {
    // An index into dirs and not a pointer, since dirs may reallocate while the theme is being
    // read.
    std::size_t dir;
    QString path;
  };
  std::vector<Dir> dirs;
  QStringList parents;
  // In the order a theme is searched: folder, base folder, extension.
  std::map<QString, std::vector<Found>> icons;
};

IconLookup::IconLookup(QStringList baseDirs, QString theme) : baseDirs_(std::move(baseDirs)), theme_(std::move(theme)) {}
IconLookup::~IconLookup() = default;

// Returns the theme from the cache or reads it from disk. The Theme lives behind a unique_ptr in
// themes_, so the pointer handed out stays valid while inTheme loads parents and adds to the map.
const IconLookup::Theme* IconLookup::theme(const QString& name) const {
  if (auto it = themes_.find(name); it != themes_.end()) return it->second.get();
  // Inserts an empty slot before anything is read. A theme without a usable index leaves it null,
  // and the next call returns that null without searching the disk again.
  std::unique_ptr<Theme>& made = themes_[name];
  // The first base folder that has the theme's index describes it.
  std::map<QString, std::map<QString, QString>> groups;
  for (const QString& base : baseDirs_) {
    const QString index = base + u'/' + name + QStringLiteral("/index.theme");
    if (QFileInfo::exists(index)) {
      groups = groupsOf(index);
      break;
    }
  }
  const auto head = groups.find(QStringLiteral("Icon Theme"));
  if (name.isEmpty() || head == groups.end()) return nullptr;
  auto theme = std::make_unique<Theme>();
  const auto key = [](const std::map<QString, QString>& group, const char* k) {
    const auto it = group.find(QString::fromLatin1(k));
    return it == group.end() ? QString() : it->second;
  };
  // Theme files separate lists with commas, which are turned into the semicolons listOf splits at.
  theme->parents = listOf(key(head->second, "Inherits").replace(u',', u';'));
  QStringList dirNames = listOf(key(head->second, "Directories").replace(u',', u';'));
  dirNames += listOf(key(head->second, "ScaledDirectories").replace(u',', u';'));
  for (const QString& dirName : dirNames) {
    const auto group = groups.find(dirName);
    // A folder that is listed but has no group of its own, or no numeric Size, is left out, as its
    // fit could not be judged.
    if (group == groups.end()) continue;
    Theme::Dir dir;
    bool ok = false;
    dir.size = key(group->second, "Size").toInt(&ok);
    if (!ok) continue;
    const auto number = [&](const char* k, int fallback) {
      bool read = false;
      const int value = key(group->second, k).toInt(&read);
      return read ? value : fallback;
    };
    dir.scale = number("Scale", 1);
    // Without limits of its own, a scalable folder of Size 48 matches 48 only.
    dir.min = number("MinSize", dir.size);
    dir.max = number("MaxSize", dir.size);
    dir.threshold = number("Threshold", 2);
    const QString kind = key(group->second, "Type");
    // A missing or unknown Type counts as threshold.
    dir.kind = kind == u"Fixed" ? Theme::Kind::fixed : kind == u"Scalable" ? Theme::Kind::scalable : Theme::Kind::threshold;
    // The index this folder gets, taken before the push so that the icons found below can refer to
    // it.
    const std::size_t at = theme->dirs.size();
    theme->dirs.push_back(dir);
    // Only one base folder's index describes the theme, but icons are gathered from every base
    // folder that has this directory. A user's folder can thus add icons to a system theme without
    // repeating its index.
    for (const QString& base : baseDirs_) {
      const QDir folder(base + u'/' + name + u'/' + dirName);
      if (!folder.exists()) continue;
      for (const QString& extension : iconExtensions()) {
        for (const QString& file : folder.entryList({QStringLiteral("*.") + extension}, QDir::Files | QDir::Readable)) {
          // Cuts the extension and its dot, so "folder.png" is filed under "folder". The nesting
          // of the three loops gives each icon's list its search order, on which inTheme relies.
          theme->icons[file.chopped(extension.size() + 1)].push_back({at, folder.filePath(file)});
        }
      }
    }
  }
  made = std::move(theme);
  return made.get();
}

// Looks for the icon in one theme and then, depth first, in its parents. A theme that has the icon
// at all answers with it: even a poor fit here is taken before an exact one in a parent, which
// keeps the theme's look.
std::optional<QString> IconLookup::inTheme(const QString& name, const QString& icon, int size, int depth) const {
  // Inheritance is a tree in any sane theme; a loop ends here.
  if (depth > 10) return std::nullopt;
  const Theme* t = theme(name);
  if (!t) return std::nullopt;
  if (const auto it = t->icons.find(icon); it != t->icons.end()) {
    // An exact fit is sought over the whole list first, so it wins over an earlier folder that is
    // merely close.
    for (const Theme::Found& found : it->second) {
      if (t->dirs[found.dir].matches(size)) return found.path;
    }
    const Theme::Found* closest = nullptr;
    int best = 0;
    for (const Theme::Found& found : it->second) {
      const int distance = t->dirs[found.dir].distance(size);
      // Strictly smaller, so the earlier folder keeps a tie: for 48, fixed folders of 32 and 64
      // are both 16 away and the first one listed stays.
      if (!closest || distance < best) {
        closest = &found;
        best = distance;
      }
    }
    if (closest) return closest->path;
  }
  for (const QString& parent : t->parents) {
    if (auto file = inTheme(parent, icon, size, depth + 1)) return file;
  }
  return std::nullopt;
}

std::optional<QString> IconLookup::file(const QString& icon, int size) const {
  if (icon.isEmpty()) return std::nullopt;
  if (QDir::isAbsolutePath(icon)) {
    if (QFileInfo(icon).isFile()) return icon;
    return std::nullopt;
  }
  // A name is meant without its extension; some entries give one anyway.
  QString name = icon;
  // Only known image extensions are cut. An icon named like "org.example.Viewer" keeps its dots
  // and all its parts.
  for (const QString& extension : iconExtensions()) {
    if (name.endsWith(u'.' + extension)) name.chop(extension.size() + 1);
  }
  const QString hicolor = QStringLiteral("hicolor");
  // hicolor has its own search below, so it is not searched here as well when it is the chosen
  // theme.
  if (!theme_.isEmpty() && theme_ != hicolor) {
    if (auto found = inTheme(theme_, name, size, 0)) return found;
  }
  if (auto found = inTheme(hicolor, name, size, 0)) return found;
  // Last resort: files lying directly in a base folder, outside any theme. They carry no size, so
  // the first that exists is taken.
  for (const QString& base : baseDirs_) {
    for (const QString& extension : iconExtensions()) {
      const QString path = base + u'/' + name + u'.' + extension;
      if (QFileInfo(path).isFile()) return path;
    }
  }
  return std::nullopt;
}

QStringList iconBaseDirs(const QStringList& dataDirs) {
  QStringList dirs{QDir::homePath() + QStringLiteral("/.icons")};
  for (const QString& data : dataDirs) dirs << data + QStringLiteral("/icons");
  for (const QString& data : dataDirs) dirs << data + QStringLiteral("/pixmaps");
  // Keeps the first of equal folders, so a repeated one stays at its highest priority.
  dirs.removeDuplicates();
  return dirs;
}

QStringList EntryContext::localesOf(const QString& messagesLocale) {
  QString locale = messagesLocale;
  QString modifier;
  // The modifier comes after the codeset, so it is cut off first; truncating at the dot would lose
  // it. It keeps its '@', as the country keeps its '_', and the forms below are made by plain
  // joining.
  if (const auto at = locale.indexOf(u'@'); at >= 0) {
    modifier = locale.mid(at);
    locale.truncate(at);
  }
  if (const auto dot = locale.indexOf(u'.'); dot >= 0) locale.truncate(dot);
  // These locales mean untranslated text. The empty list makes readDesktopEntry use the keys
  // without a locale.
  if (locale.isEmpty() || locale == u"C" || locale == u"POSIX") return {};
  QString lang = locale, country;
  if (const auto underscore = locale.indexOf(u'_'); underscore >= 0) {
    lang = locale.left(underscore);
    country = locale.mid(underscore);
  }
  QStringList forms;
  if (!country.isEmpty() && !modifier.isEmpty()) forms << lang + country + modifier;
  if (!country.isEmpty()) forms << lang + country;
  if (!modifier.isEmpty()) forms << lang + modifier;
  // The bare language comes last, as the least precise form. "sr_RS.UTF-8@latin" ends up as
  // "sr_RS@latin", "sr_RS", "sr@latin", "sr".
  forms << lang;
  return forms;
}

EntryContext EntryContext::fromEnvironment() {
  EntryContext context;
  context.currentDesktops =
      qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts);
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const QString value = qEnvironmentVariable(name);
    if (!value.isEmpty()) {
      // The first variable that is set decides, even when it yields no forms: LC_ALL=C turns
      // translation off whatever LANG says.
      context.locales = localesOf(value);
      break;
    }
  }
  context.canRun = onPath;
  return context;
}

QStringList applicationDataDirs() {
  QStringList dirs;
  QString home = qEnvironmentVariable("XDG_DATA_HOME");
  if (home.isEmpty()) home = QDir::homePath() + QStringLiteral("/.local/share");
  dirs << home;
  QString system = qEnvironmentVariable("XDG_DATA_DIRS");
  if (system.isEmpty()) system = QStringLiteral("/usr/local/share/:/usr/share/");
  for (const QString& dir : system.split(u':', Qt::SkipEmptyParts)) dirs << dir;
  // Strips closing slashes so that "/usr/share/" and "/usr/share" count as one folder when
  // duplicates are removed. The root "/" is kept.
  for (QString& dir : dirs) {
    while (dir.size() > 1 && dir.endsWith(u'/')) dir.chop(1);
  }
  dirs.removeDuplicates();
  return dirs;
}

// Collects the raw keys of the main group first and interprets them afterwards, because a
// localised key may stand before or after its plain form. A hidden entry is still returned, so
// that applicationEntries can let it mask the same id in later folders.
std::optional<DesktopEntry> readDesktopEntry(const QString& path, const std::string& id,
                                             const EntryContext& context) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  std::map<QString, QString> keys;
  bool inMain = false;
  while (!file.atEnd()) {
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    if (line.startsWith(u'[')) {
      // Only the first group's keys describe the entry; actions come after.
      if (inMain) break;
      inMain = line == u"[Desktop Entry]";
      continue;
    }
    if (!inMain) continue;
    const auto eq = line.indexOf(u'=');
    if (eq <= 0) continue;
    const QString key = line.left(eq).trimmed();
    // The first of a duplicated key counts.
    keys.emplace(key, line.mid(eq + 1).trimmed());
  }
  auto value = [&](const QString& key) -> std::optional<QString> {
    const auto it = keys.find(key);
    if (it == keys.end()) return std::nullopt;
    return it->second;
  };
  // Takes the most precise translation there is: with the locales "de_CH" and "de", it tries
  // Name[de_CH], then Name[de], then Name. Escapes are undone only once a value is chosen.
  auto localised = [&](const QString& key) -> std::optional<QString> {
    for (const QString& locale : context.locales) {
      if (auto v = value(key + u'[' + locale + u']')) return unescaped(*v);
    }
    if (auto v = value(key)) return unescaped(*v);
    return std::nullopt;
  };

  if (value(QStringLiteral("Type")).value_or(QString()) != u"Application") return std::nullopt;
  const auto name = localised(QStringLiteral("Name"));
  if (!name || name->isEmpty()) return std::nullopt;

  DesktopEntry entry;
  entry.id = id;
  entry.path = path;
  entry.name = *name;
  entry.icon = localised(QStringLiteral("Icon")).value_or(QString());
  entry.startupWmClass = unescaped(value(QStringLiteral("StartupWMClass")).value_or(QString()));
  entry.hidden = isTrue(value(QStringLiteral("Hidden")).value_or(QString()));
  // From here on each test runs only while the entry is still shown, so the program search for
  // TryExec is spared for entries already ruled out.
  bool shown = !entry.hidden && !isTrue(value(QStringLiteral("NoDisplay")).value_or(QString()));
  if (shown) {
    if (auto only = value(QStringLiteral("OnlyShowIn"))) {
      // Starts from not shown, as one of the listed desktops has to be current. An empty list
      // therefore hides the entry everywhere.
      shown = false;
      for (const QString& desktop : listOf(*only)) shown = shown || context.currentDesktops.contains(desktop);
    }
  }
  if (shown) {
    if (auto not_ = value(QStringLiteral("NotShowIn"))) {
      for (const QString& desktop : listOf(*not_)) shown = shown && !context.currentDesktops.contains(desktop);
    }
  }
  if (shown) {
    if (auto tryExec = value(QStringLiteral("TryExec")); tryExec && !tryExec->isEmpty()) {
      // A context built by hand may leave canRun empty, and calling an empty std::function would
      // throw.
      const auto& canRun = context.canRun ? context.canRun : std::function<bool(const QString&)>(onPath);
      shown = canRun(unescaped(*tryExec));
    }
  }
  entry.shown = shown;
  return entry;
}

std::string desktopIdOf(const QString& path, const QStringList& dataDirs) {
  const QString clean = QDir::cleanPath(path);
  QString relative;
  for (const QString& dir : dataDirs) {
    // The closing slash makes the prefix end at a whole folder name, so
    // "/usr/share/applications-old" is not taken for a match. Both paths are cleaned first so that
    // they compare as text.
    const QString prefix = QDir::cleanPath(dir) + QStringLiteral("/applications/");
    if (clean.startsWith(prefix)) {
      relative = clean.mid(prefix.size());
      break;
    }
  }
  if (relative.isEmpty()) relative = QFileInfo(clean).fileName();
  // With "/usr/share" as data folder, "/usr/share/applications/kde/viewer.desktop" becomes
  // "kde-viewer.desktop" here and "kde-viewer" once the 8 characters of the suffix are gone.
  relative.replace(u'/', u'-');
  if (relative.endsWith(QStringLiteral(".desktop"))) relative.chop(8);
  return relative.toStdString();
}

std::vector<DesktopEntry> applicationEntries(const QStringList& dataDirs, const EntryContext& context) {
  std::vector<DesktopEntry> entries;
  std::set<std::string> seen;
  for (const QString& dir : dataDirs) {
    const QString root = dir + QStringLiteral("/applications");
    // Sorted, so that two ids a folder holds twice (a file and one in a
    // sub-folder spelling the same id) resolve the same way on every run.
    QStringList files;
    QDirIterator it(root, {QStringLiteral("*.desktop")}, QDir::Files | QDir::Readable,
                    QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
    while (it.hasNext()) files << it.next();
    files.sort();
    for (const QString& path : files) {
      // Only the folder being walked is passed, so the id is relative to it even if another data
      // folder encloses it.
      const std::string id = desktopIdOf(path, {dir});
      if (seen.contains(id)) continue;
      auto entry = readDesktopEntry(path, id, context);
      if (!entry) continue;  // not an application: a later folder's copy may be one
      // Marked only after a successful read; hidden and unshown entries are marked as well.
      seen.insert(id);
      entries.push_back(std::move(*entry));
    }
  }
  return entries;
}

// emplace leaves an existing key alone, so when entries share a window class or differ only in
// case, the first in the list keeps it. Hidden entries are left out, but entries that are merely
// not shown stay, since such an app can still have windows to identify.
DesktopIndex::DesktopIndex(const std::vector<DesktopEntry>& entries) {
  for (const DesktopEntry& entry : entries) {
    if (entry.hidden) continue;
    names_.emplace(entry.id, entry.name);
    if (!entry.startupWmClass.isEmpty()) wmClass_.emplace(entry.startupWmClass.toLower(), entry.id);
    folded_.emplace(QString::fromStdString(entry.id).toLower(), entry.id);
  }
}

DesktopIndex DesktopIndex::load() {
  return DesktopIndex(applicationEntries(applicationDataDirs(), EntryContext::fromEnvironment()));
}

// Tries the most exact reading first: the id as written, then the window class, then the id
// regardless of case. The last two compare in lower case but return the id in its stored spelling,
// which nameOf needs because names_ is case-sensitive.
std::optional<std::string> DesktopIndex::idFor(const QString& hint) const {
  QString h = hint.trimmed();
  if (h.endsWith(QStringLiteral(".desktop"))) h.chop(8);
  if (h.isEmpty()) return std::nullopt;
  if (names_.contains(h.toStdString())) return h.toStdString();
  const QString lower = h.toLower();
  if (auto it = wmClass_.find(lower); it != wmClass_.end()) return it->second;
  if (auto it = folded_.find(lower); it != folded_.end()) return it->second;
  return std::nullopt;
}

QString DesktopIndex::nameOf(const std::string& id) const {
  const auto it = names_.find(id);
  return it == names_.end() ? QString() : it->second;
}

}  // namespace vamsu
