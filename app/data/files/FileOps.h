#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <vector>

#include "app/core/Future.h"
#include "app/data/files/FolderFile.h"

namespace vamsu::app {

// The document screens' file operations as the UI thread starts them: the
// file-system work runs on the app's pool and answers on the UI thread for
// as long as `receiver` lives (a screen that is gone gets no answer). A
// failure of the file system is the future's failure.

Future<std::vector<FolderFile>> listFolder(QObject& receiver, const QString& folder);
// The files under `folder` that the desktop's content index finds for
// `query`, in the index's order; empty for a blank query, a missing index
// or a failed search.
Future<std::vector<FolderFile>> searchContent(QObject& receiver, const QString& folder, const QString& query);
Future<QString> moveInto(QObject& receiver, const QString& file, const QString& folder);
Future<int> copyInto(QObject& receiver, const QString& folder, const QStringList& sources);
Future<Done> renameFile(QObject& receiver, const QString& file, const QString& newName);

// Hands the file to the desktop's default application for it.
void openFile(const QString& path);
// The same for any address (a document's web address, a folder).
void openAddress(const QUrl& address);
// Who opens file addresses: the desktop's default (installed by App), unless
// a test puts its own.
using FileOpener = std::function<void(const QUrl&)>;
void setDefaultFileOpener(FileOpener opener);
void setFileOpener(FileOpener opener);

// Moves the file to the bin, or shows it in the file manager, through the
// executable ("vamsu/bestanden"); fails with the executable's message.
Future<Done> trashFile(const QString& path);
Future<Done> revealFile(const QString& path);

}  // namespace vamsu::app
