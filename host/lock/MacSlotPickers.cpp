/*
 * Lets the user choose apps and sites to lock and keeps the display names of chosen apps in the
 * standard preferences. Both choosers raise the own window first and answer through the reply:
 * none for a cancelled window, a list for an accepted one, even if it is empty. chooseApps()
 * returns at once and answers when its dialog finishes, while chooseSites() returns only after its
 * window has closed. Names are stored as one map, so each writer reads it, merges its own and
 * writes it back whole.
 */
#include <QFileDialog>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QRegularExpression>

#include <algorithm>
#include <set>

#include "host/lock/InstalledApps.h"
#include "host/lock/MacSlot.h"
#include "host/lock/MacText.h"
#include "host/lock/SiteDomain.h"
#include "host/lock/SiteWindow.h"
#include "platform/browser/HostManifests.h"
#include "platform/desktop/DesktopEntries.h"
#include "platform/desktop/OwnWindow.h"
#include "platform/prefs/PreferenceStore.h"

namespace vamsu::host {
namespace {

// The stored names; anything but a map of texts counts as none.
std::map<std::string, std::string> storedNames(const PreferenceStore& prefs, const char* key) {
  std::map<std::string, std::string> names;
  if (const auto map = prefs.mapValue(key)) {
    for (const auto& [id, value] : *map) {
      // A value that is no text drops only its own entry; the other names are kept.
      if (const auto* name = value.get<std::string>()) names.emplace(id, *name);
    }
  }
  return names;
}

// Replaces the whole stored map: names missing from `names` are lost, so callers start from
// storedNames().
void storeNames(PreferenceStore& prefs, const char* key, const std::map<std::string, std::string>& names) {
  PrefMap map;
  for (const auto& [id, name] : names) map.emplace(id, PrefValue(name));
  prefs.set(key, PrefValue(std::move(map)));
}

}  // namespace

std::optional<std::string> MacSlot::domain(std::string_view text) { return siteDomain(text); }

std::vector<InstalledApp> MacSlot::installedApps() const {
  EntryContext context = EntryContext::fromEnvironment();
  // The theme name read by the constructor is used, because this runs on a pool thread, away from
  // the UI thread.
  context.iconTheme = iconTheme_;
  return installedAppsIn(applicationDataDirs(), context, ownId_);
}

void MacSlot::rememberNames(const std::map<std::string, std::string>& given) {
  if (given.empty()) return;
  auto names = storedNames(standard_, kNamesKey);
  // A given name replaces the one stored for the same id.
  for (const auto& [id, name] : given) names[id] = name;
  storeNames(standard_, kNamesKey, names);
}

std::vector<std::string> MacSlot::names(const std::vector<std::string>& ids) const {
  const auto stored = storedNames(standard_, kNamesKey);
  std::vector<std::string> out;
  for (const std::string& id : ids) {
    const auto it = stored.find(id);
    out.push_back(it == stored.end() ? id : it->second);
  }
  // The result is sorted by name in byte order, so its positions do not match those of `ids`. With
  // a stored as "Mail" and b unknown, the ids b, a give "Mail", "b".
  std::sort(out.begin(), out.end());
  return out;
}

void MacSlot::chooseApps(Reply reply) {
  control_.raiseOwnWindow();
  auto* panel = new QFileDialog(ownMainWindow(),
                                MacText::text("Kies de apps die op slot gaan tijdens focus.",
                                              "Choose the apps that lock during focus.",
                                              "Wähle die Apps, die während des Fokus gesperrt werden.",
                                              "Choisissez les apps verrouillées pendant le focus."),
                                QStringLiteral("/usr/share/applications"));
  panel->setObjectName(QStringLiteral("VamsuAppKeuze"));
  panel->setAttribute(Qt::WA_DeleteOnClose);
  // Qt's own dialog: the desktop's may not take the button's title.
  panel->setOption(QFileDialog::DontUseNativeDialog);
  panel->setFileMode(QFileDialog::ExistingFiles);
  panel->setNameFilters({QStringLiteral("*.desktop")});
  panel->setLabelText(QFileDialog::Accept, MacText::text("Op slot", "Lock", "Sperren", "Verrouiller"));
  panel->setWindowModality(Qt::NonModal);
  // The panel is also the connection's context, so the callback goes with it. It holds a bare
  // `this` too: the slot must live until the dialog is finished.
  QObject::connect(panel, &QFileDialog::finished, panel, [this, panel, reply = std::move(reply)](int result) {
    if (result != QDialog::Accepted) {
      reply(std::nullopt);
      return;
    }
    // Read when the dialog ends, not when it opens, so names remembered in the meantime survive
    // the write below.
    auto names = storedNames(standard_, kNamesKey);
    const QStringList dirs = applicationDataDirs();
    const EntryContext context = EntryContext::fromEnvironment();
    std::vector<std::string> taken;
    for (const QString& chosen : panel->selectedFiles()) {
      // A link counts as the entry it points to.
      const QFileInfo file(chosen);
      const QString path = file.canonicalFilePath().isEmpty() ? chosen : file.canonicalFilePath();
      const std::string id = desktopIdOf(path, dirs);
      const auto entry = readDesktopEntry(path, id, context);
      // Skips files that do not read as an entry, the own app, and a second file with the same id,
      // such as two links to one entry.
      if (!entry || id == ownId_ || std::find(taken.begin(), taken.end(), id) != taken.end()) continue;
      names[id] = entry->name.toStdString();
      taken.push_back(id);
    }
    storeNames(standard_, kNamesKey, names);
    reply(std::move(taken));
  });
  panel->show();
}

void MacSlot::chooseSites(const std::vector<std::string>& current, Reply reply) {
  control_.raiseOwnWindow();
  SiteWindow window(current, ownMainWindow());
  // exec() runs its own event loop, so the sweep's timers can still fire on this thread while the
  // window is open.
  if (window.exec() != QDialog::Accepted) {
    reply(std::nullopt);
    return;
  }
  reply(sitesOf(window.editor()->toPlainText()));
}

std::vector<std::string> MacSlot::sitesOf(const QString& text) {
  static const QRegularExpression separators(QStringLiteral("[\\r\\n,; ]"));
  std::vector<std::string> sites;
  // In "a.nl, b.nl" the comma and the space both split, and the empty piece between them is
  // skipped.
  for (const QString& piece : text.split(separators, Qt::SkipEmptyParts)) {
    const auto site = siteDomain(piece.toStdString());
    // Duplicates are compared after siteDomain(), so two spellings that give the same domain count
    // once, at the place of the first.
    if (site && std::find(sites.begin(), sites.end(), *site) == sites.end()) sites.push_back(*site);
  }
  return sites;
}

std::vector<std::string> MacSlot::browsersWithoutExtension() const {
  std::vector<std::string> names;
  for (const QString& name : browser::HostManifests::withoutExtensionForThisUser()) names.push_back(name.toStdString());
  return names;
}

}  // namespace vamsu::host
