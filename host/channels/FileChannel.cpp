#include "host/channels/FileChannel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>

#include <cerrno>

#include <sys/stat.h>

#include "platform/channels/ChannelNames.h"
#include "platform/desktop/FileManager.h"
#include "platform/paths/AppPaths.h"

#ifndef TIRLU_VERSION
#error "TIRLU_VERSION comes from the build"
#endif
#ifndef TIRLU_BUILD_NUMBER
#error "TIRLU_BUILD_NUMBER comes from the build"
#endif

namespace vamsu::host {

namespace {

// Both channels are installed the same way; the messenger keeps the handler.
void registerChannel(Messenger& messenger, const char* name, MethodHandler handler) {
  messenger.setHandler(name, std::move(handler));
}

// Whether the entry at `path` lies in one of the folders, both as they
// really lie: the folder that holds the entry is resolved with every link
// on the way, the entry itself is what is binned or shown, never what it
// links to.
bool insideFolders(const QString& path, const std::vector<QString>& folders) {
  if (!QDir::isAbsolutePath(path)) return false;
  const QFileInfo entry(QDir::cleanPath(path));
  const QString holder = QFileInfo(entry.path()).canonicalFilePath();
  if (holder.isEmpty()) return false;
  for (const QString& folder : folders) {
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (!root.isEmpty() && (holder == root || holder.startsWith(root + QLatin1Char('/')))) return true;
  }
  return false;
}

// An entry that is not a folder: a file, or a link taken as itself.
bool singleFile(const QString& path) {
  struct stat info {};
  if (::lstat(QFile::encodeName(QDir::cleanPath(path)).constData(), &info) != 0) return false;
  return S_ISREG(info.st_mode) || S_ISLNK(info.st_mode);
}

}  // namespace

std::vector<QString> appFolders() { return {AppPaths::dataFolder(), AppPaths::cloudContainer()}; }

void handleFileCall(FileManager& files, const std::string& method, const Json& argument,
                    const Responder& respond, const std::vector<QString>& folders) {
  if (!argument.is_string()) {
    respond(MethodError{"pad", "Geen pad", Json()});
    return;
  }
  const QString path = QString::fromStdString(argument.get<std::string>());
  if (method != "prullenbak" && method != "toon") {
    respond(NotImplemented{});
    return;
  }
  // Paths come from course folders that study rows name, which another
  // machine may have written, so a folder is binned or shown only inside
  // the app's own folders; elsewhere only a single file (or a link, itself)
  // that the documents screen listed and the user named.
  if (!QDir::isAbsolutePath(path) || (!insideFolders(path, folders) && !singleFile(path))) {
    respond(MethodError{"pad", "Pad buiten de mappen van TIRLU", Json()});
    return;
  }
  if (method == "prullenbak") {
    if (auto failure = files.moveToTrash(QDir::cleanPath(path))) {
      respond(MethodError{"prullenbak", failure->toStdString(), Json()});
    } else {
      respond(Json());
    }
    return;
  }
  // A file that is not there cannot be shown: saying nothing would tell
  // the documents screen it was.
  if (!QFileInfo::exists(path)) {
    respond(MethodError{"toon", qt_error_string(ENOENT).toStdString(), Json()});
    return;
  }
  files.showItem(QDir::cleanPath(path));
  respond(Json());
}

std::string osText(const QString& kernelVersion) {
  static const QRegularExpression numbers(QStringLiteral(R"(^(\d+)\.(\d+)(?:\.(\d+))?)"));
  const auto match = numbers.match(kernelVersion);
  if (!match.hasMatch()) return "Linux " + kernelVersion.toStdString();
  QString text = QString::number(match.captured(1).toULongLong());
  text += QLatin1Char('.') + QString::number(match.captured(2).toULongLong());
  if (match.captured(3).toULongLong() >= 1) {
    text += QLatin1Char('.') + QString::number(match.captured(3).toULongLong());
  }
  return "Linux " + text.toStdString();
}

BuildInfo BuildInfo::current() { return BuildInfo{TIRLU_VERSION, TIRLU_BUILD_NUMBER}; }

void handleAppCall(const std::string& method, const Responder& respond) {
  if (method != "info") {
    respond(NotImplemented{});
    return;
  }
  const BuildInfo build = BuildInfo::current();
  respond(Json{{"versie", build.version},
               {"build", build.build},
               {"os", osText(QSysInfo::kernelVersion())}});
}

void registerFileActions(Messenger& messenger, FileManager& files) {
  registerChannel(messenger, channels::kFiles,
                  [&files](const std::string& method, const Json& argument, Responder respond) {
                    handleFileCall(files, method, argument, respond, appFolders());
                  });
}

void registerAppChannel(Messenger& messenger) {
  registerChannel(messenger, channels::kAppInfo,
                  [](const std::string& method, const Json&, Responder respond) {
                    handleAppCall(method, respond);
                  });
}

}  // namespace vamsu::host
