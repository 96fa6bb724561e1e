#include "platform/desktop/DesktopFileManager.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cerrno>

namespace vamsu {

DesktopFileManager::DesktopFileManager(std::function<void(const QString&)> openFolder,
                                       std::optional<QDBusConnection> bus)
    : bus_(std::move(bus)), openFolder_(std::move(openFolder)) {}

std::optional<QString> DesktopFileManager::moveToTrash(const QString& path) {
  QFile file(path);
  if (file.moveToTrash()) return std::nullopt;
  QString why = file.errorString();
  // Qt leaves the text empty for some failures; the caller must always be
  // able to show why the file stayed.
  if (why.isEmpty() || why == QStringLiteral("Unknown error")) {
    why = qt_error_string(QFileInfo::exists(path) ? EACCES : ENOENT);
  }
  return why;
}

void DesktopFileManager::showItem(const QString& path) {
  const QString folder = QFileInfo(path).absolutePath();
  if (!bus_) bus_ = QDBusConnection::sessionBus();
  if (!bus_->isConnected()) {
    if (openFolder_) openFolder_(folder);
    return;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(
      QString::fromLatin1(kService), QString::fromLatin1(kPath), QString::fromLatin1(kService),
      QStringLiteral("ShowItems"));
  call << QStringList{QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString()}
       << QString();
  // Asynchronous: a file manager served from this very thread would
  // otherwise block until the bus gives up. Whatever answers with an error
  // (nobody owns the name, or it cannot show the item) leaves it to the
  // desktop's default for folders.
  auto* watcher = new QDBusPendingCallWatcher(bus_->asyncCall(call));
  auto openFolder = openFolder_;
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                   [openFolder, folder](QDBusPendingCallWatcher* w) {
                     if (QDBusPendingReply<>(*w).isError() && openFolder) openFolder(folder);
                     w->deleteLater();
                   });
}

}  // namespace vamsu
