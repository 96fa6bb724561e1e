#include "platform/browser/HostManifests.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

#include "platform/browser/HostWire.h"
#include "platform/files/AtomicFile.h"
#include "platform/json/Json.h"
#include "platform/paths/OwnFiles.h"

namespace vamsu::browser::HostManifests {

namespace {

QString fileName() { return QString::fromLatin1(kHostName.data(), static_cast<qsizetype>(kHostName.size())) + ".json"; }

std::string text(std::string_view view) { return std::string(view); }

// A manifest is a few hundred bytes; a larger file there is not TIRLU's.
constexpr qint64 kMaxManifest = 64 * 1024;

QByteArray contentsOf(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.read(kMaxManifest);
}

// The manifest at `path` is TIRLU's and names a host that is no longer
// there. Its path is only looked at, never run or removed.
bool namesAGoneHost(const QString& path) {
  const Json json = Json::parse(contentsOf(path).toStdString(), nullptr, false);
  if (!json.is_object() || json.value("name", Json()) != text(kHostName)) return false;
  const Json host = json.value("path", Json());
  if (!host.is_string()) return false;
  const QString hostPath = QString::fromStdString(host.get<std::string>());
  if (!QDir::isAbsolutePath(hostPath)) return false;
  const QFileInfo info(hostPath);
  return !(info.isFile() && info.isExecutable());
}

bool onSearchPath(const std::string& command, const QStringList& searchPath) {
  return std::any_of(searchPath.begin(), searchPath.end(), [&](const QString& folder) {
    const QFileInfo program(QDir(folder).filePath(QString::fromStdString(command)));
    return program.isFile() && program.isExecutable();
  });
}

bool has(const Browser& browser, const UserPlaces& places) {
  return std::any_of(browser.commands.begin(), browser.commands.end(),
                     [&](const std::string& command) { return onSearchPath(command, places.searchPath); }) ||
         std::any_of(browser.firstStartFiles.begin(), browser.firstStartFiles.end(),
                     [&](const Place& place) { return QFileInfo(place.in(places)).isFile(); });
}

}  // namespace

UserPlaces UserPlaces::ofThisUser() {
  UserPlaces places{QDir::homePath(), QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation), {}};
  for (const QString& folder : qEnvironmentVariable("PATH").split(u':', Qt::SkipEmptyParts)) {
    if (QDir::isAbsolutePath(folder)) places.searchPath << folder;
  }
  return places;
}

QString Place::in(const UserPlaces& places) const {
  return QDir(base == Base::home ? places.home : places.configHome).filePath(QString::fromLatin1(path));
}

const std::vector<Browser>& browsers() {
  using Base = Place::Base;
  // Debian's Chromium runs as "chromium", other systems' as
  // "chromium-browser"; Mozilla's own Firefox also as "firefox-bin". A
  // browser that has run is known by the file its first start makes: the
  // Chromium family's "Local State", Firefox's list of profiles. Its folder
  // alone would not do: the Chromium family keeps its manifests inside it,
  // so TIRLU's own manifest would make a removed browser look present.
  // Firefox reads them from ~/.mozilla even where it keeps its profiles in
  // the configuration home, as Firefox ESR on Debian 12 does for a new user
  // (~/.config/mozilla/firefox, and no ~/.mozilla at all).
  static const std::vector<Browser> table{
      {"Chromium",
       Family::Chromium,
       {Base::config, "chromium/NativeMessagingHosts"},
       {{Base::config, "chromium/Local State"}},
       {"chromium", "chromium-browser"},
       {"chromium", "chromium-browser"}},
      {"Google Chrome",
       Family::Chromium,
       {Base::config, "google-chrome/NativeMessagingHosts"},
       {{Base::config, "google-chrome/Local State"}},
       {"google-chrome", "google-chrome-stable"},
       {"chrome"}},
      {"Microsoft Edge",
       Family::Chromium,
       {Base::config, "microsoft-edge/NativeMessagingHosts"},
       {{Base::config, "microsoft-edge/Local State"}},
       {"microsoft-edge", "microsoft-edge-stable"},
       {"msedge"}},
      {"Brave",
       Family::Chromium,
       {Base::config, "BraveSoftware/Brave-Browser/NativeMessagingHosts"},
       {{Base::config, "BraveSoftware/Brave-Browser/Local State"}},
       {"brave-browser", "brave-browser-stable"},
       {"brave"}},
      {"Vivaldi",
       Family::Chromium,
       {Base::config, "vivaldi/NativeMessagingHosts"},
       {{Base::config, "vivaldi/Local State"}},
       {"vivaldi", "vivaldi-stable"},
       {"vivaldi-bin"}},
      {"Firefox",
       Family::Firefox,
       {Base::home, ".mozilla/native-messaging-hosts"},
       {{Base::home, ".mozilla/firefox/profiles.ini"}, {Base::config, "mozilla/firefox/profiles.ini"}},
       {"firefox-esr", "firefox"},
       {"firefox-esr", "firefox", "firefox-bin"}},
  };
  return table;
}

std::vector<const Browser*> installed(const UserPlaces& places) {
  std::vector<const Browser*> found;
  for (const Browser& browser : browsers()) {
    if (has(browser, places)) found.push_back(&browser);
  }
  return found;
}

QByteArray manifest(Family family, const QString& hostPath) {
  Json out{
      {"name", text(kHostName)},
      {"description", "TIRLU blanks the websites it locks"},
      {"path", hostPath.toStdString()},
      {"type", "stdio"},
  };
  if (family == Family::Chromium) {
    out["allowed_origins"] = Json::array({"chrome-extension://" + text(kChromiumExtensionId) + "/"});
  } else {
    out["allowed_extensions"] = Json::array({text(kGeckoExtensionId)});
  }
  return QByteArray::fromStdString(out.dump(2) + "\n");
}

bool writeInto(const QString& folder, Family family, const QString& hostPath) {
  if (!QDir().mkpath(folder)) return false;
  const QString path = QDir(folder).filePath(fileName());
  const QByteArray wanted = manifest(family, hostPath);
  if (!QFileInfo(path).isSymLink() && contentsOf(path) == wanted) return true;
  return writeFileAtomically(path, wanted);
}

QStringList writeFor(const UserPlaces& places, const QString& hostPath) {
  QStringList written;
  const std::vector<const Browser*> present = installed(places);
  for (const Browser& browser : browsers()) {
    const QString folder = browser.hosts.in(places);
    const QString path = QDir(folder).filePath(fileName());
    if (std::find(present.begin(), present.end(), &browser) != present.end()) {
      if (writeInto(folder, browser.family, hostPath)) written << path;
    } else if (QFileInfo(path).isFile() && namesAGoneHost(path)) {
      // A browser that was removed along with an installed TIRLU keeps no
      // pointer to a host that is not there.
      QFile::remove(path);
    }
  }
  return written;
}

QStringList writeForThisUser() {
  const QString host = OwnFiles::ofThisProgram().browserHost();
  // Without the host there is nothing a browser could start.
  if (!QFileInfo(host).isExecutable()) return {};
  return writeFor(UserPlaces::ofThisUser(), host);
}

QStringList withoutExtension(const UserPlaces& places, const QString& reached) {
  QStringList names;
  for (const Browser* browser : installed(places)) {
    const bool came = std::any_of(browser->programs.begin(), browser->programs.end(), [&](const std::string& program) {
      return QFileInfo::exists(QDir(reached).filePath(QString::fromStdString(program)));
    });
    if (!came) names << QString::fromLatin1(browser->name);
  }
  return names;
}

QStringList withoutExtensionForThisUser() {
  return withoutExtension(UserPlaces::ofThisUser(), QString::fromStdString(reachedFolder()));
}

}  // namespace vamsu::browser::HostManifests
