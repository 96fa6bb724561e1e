#include "host/channels/FileChannel.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>

#include <cerrno>

#include "platform/channels/ChannelNames.h"
#include "platform/desktop/FileManager.h"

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

}  // namespace

void handleFileCall(FileManager& files, const std::string& method, const Json& argument,
                    const Responder& respond) {
  if (!argument.is_string()) {
    respond(MethodError{"pad", "Geen pad", Json()});
    return;
  }
  const QString path = QString::fromStdString(argument.get<std::string>());
  if (method == "prullenbak") {
    if (auto failure = files.moveToTrash(path)) {
      respond(MethodError{"prullenbak", failure->toStdString(), Json()});
    } else {
      respond(Json());
    }
    return;
  }
  if (method == "toon") {
    // A file that is not there cannot be shown: saying nothing would tell
    // the documents screen it was.
    if (path.isEmpty() || !QFileInfo::exists(path)) {
      respond(MethodError{"toon", qt_error_string(ENOENT).toStdString(), Json()});
      return;
    }
    files.showItem(path);
    respond(Json());
    return;
  }
  respond(NotImplemented{});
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
                    handleFileCall(files, method, argument, respond);
                  });
}

void registerAppChannel(Messenger& messenger) {
  registerChannel(messenger, channels::kAppInfo,
                  [](const std::string& method, const Json&, Responder respond) {
                    handleAppCall(method, respond);
                  });
}

}  // namespace vamsu::host
