#include "platform/browser/HostManifests.h"

#include <QDir>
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

// The folder the browser reads host manifests from.
QString hostsFolder(const Browser& browser, const QString& configHome, const QString& home) {
  if (browser.family == Family::Firefox) {
    return QDir(home).filePath(QString::fromLatin1(browser.folder) + QStringLiteral("/native-messaging-hosts"));
  }
  return QDir(configHome).filePath(QString::fromLatin1(browser.folder) + QStringLiteral("/NativeMessagingHosts"));
}

QString browserFolder(const Browser& browser, const QString& configHome, const QString& home) {
  return QDir(browser.family == Family::Firefox ? home : configHome).filePath(QString::fromLatin1(browser.folder));
}

}  // namespace

const std::vector<Browser>& browsers() {
  // Debian's Chromium runs as "chromium", other systems' as
  // "chromium-browser"; Mozilla's own Firefox also as "firefox-bin".
  static const std::vector<Browser> table{
      {"Chromium", Family::Chromium, "chromium", {"chromium", "chromium-browser"}},
      {"Google Chrome", Family::Chromium, "google-chrome", {"chrome"}},
      {"Microsoft Edge", Family::Chromium, "microsoft-edge", {"msedge"}},
      {"Brave", Family::Chromium, "BraveSoftware/Brave-Browser", {"brave"}},
      {"Vivaldi", Family::Chromium, "vivaldi", {"vivaldi-bin"}},
      {"Firefox", Family::Firefox, ".mozilla", {"firefox-esr", "firefox", "firefox-bin"}},
  };
  return table;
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
  return writeFileAtomically(QDir(folder).filePath(fileName()), manifest(family, hostPath));
}

QStringList writeForInstalledBrowsers(const QString& hostPath, const QString& configHome, const QString& home) {
  QStringList written;
  for (const Browser& browser : browsers()) {
    if (!QFileInfo(browserFolder(browser, configHome, home)).isDir()) continue;
    const QString folder = hostsFolder(browser, configHome, home);
    if (writeInto(folder, browser.family, hostPath)) written << QDir(folder).filePath(fileName());
  }
  return written;
}

QStringList writeForThisUser() {
  const QString host = OwnFiles::ofThisProgram().browserHost();
  // Without the host there is nothing a browser could start.
  if (!QFileInfo(host).isExecutable()) return {};
  return writeForInstalledBrowsers(host, QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                                   QDir::homePath());
}

QStringList withoutExtension(const QString& configHome, const QString& home, const QString& reached) {
  QStringList names;
  for (const Browser& browser : browsers()) {
    if (!QFileInfo::exists(QDir(hostsFolder(browser, configHome, home)).filePath(fileName()))) continue;
    const bool came = std::any_of(browser.programs.begin(), browser.programs.end(), [&](const std::string& program) {
      return QFileInfo::exists(QDir(reached).filePath(QString::fromStdString(program)));
    });
    if (!came) names << QString::fromLatin1(browser.name);
  }
  return names;
}

QStringList withoutExtensionForThisUser() {
  return withoutExtension(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation), QDir::homePath(),
                          QString::fromStdString(reachedFolder()));
}

}  // namespace vamsu::browser::HostManifests
