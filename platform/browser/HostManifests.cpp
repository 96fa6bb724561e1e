#include "platform/browser/HostManifests.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <array>

#include "platform/browser/HostWire.h"
#include "platform/files/AtomicFile.h"
#include "platform/json/Json.h"
#include "platform/paths/OwnFiles.h"

namespace vamsu::browser::HostManifests {

namespace {

// The Chromium family's configuration folders in the user's configuration home.
constexpr std::array kChromiumFolders = {
    "chromium", "google-chrome", "microsoft-edge", "BraveSoftware/Brave-Browser", "vivaldi",
};

QString fileName() { return QString::fromLatin1(kHostName.data(), static_cast<qsizetype>(kHostName.size())) + ".json"; }

std::string text(std::string_view view) { return std::string(view); }

}  // namespace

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
  const auto write = [&](const QString& browserFolder, const QString& hostsFolder, Family family) {
    if (!QFileInfo(browserFolder).isDir()) return;
    if (writeInto(hostsFolder, family, hostPath)) written << QDir(hostsFolder).filePath(fileName());
  };
  for (const char* name : kChromiumFolders) {
    const QString browserFolder = QDir(configHome).filePath(QString::fromLatin1(name));
    write(browserFolder, QDir(browserFolder).filePath(QStringLiteral("NativeMessagingHosts")), Family::Chromium);
  }
  const QString mozilla = QDir(home).filePath(QStringLiteral(".mozilla"));
  write(mozilla, QDir(mozilla).filePath(QStringLiteral("native-messaging-hosts")), Family::Firefox);
  return written;
}

QStringList writeForThisUser() {
  const QString host = OwnFiles::ofThisProgram().browserHost();
  // Without the host there is nothing a browser could start.
  if (!QFileInfo(host).isExecutable()) return {};
  return writeForInstalledBrowsers(host, QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                                   QDir::homePath());
}

}  // namespace vamsu::browser::HostManifests
