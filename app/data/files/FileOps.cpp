/*
 * Gives the UI file operations that answer through futures instead of blocking. Listing, moving,
 * copying and renaming run FileWork on the pool through inPool; a content search first runs an
 * external index command and then filters its output on the pool. Trashing and revealing go to the
 * platform over a method channel, and opening goes to an installed opener function. Listing and
 * searching answer an unusable folder with an empty list, while errors in the other futures reach
 * the caller as failures.
 */
#include "app/data/files/FileOps.h"

#include <QDir>
#include <QProcess>

#include <memory>
#include <optional>
#include <stdexcept>

#include "app/core/PoolTask.h"
#include "app/data/files/ContentSearch.h"
#include "app/data/files/FileWork.h"
#include "platform/channels/ChannelNames.h"
#include "platform/channels/MethodChannel.h"
#include "platform/json/Json.h"

namespace vamsu::app {

namespace {

// `work` on the pool, its value or failure back on the UI thread.
template <typename T>
Future<T> inPool(QObject& receiver, std::function<T()> work) {
  Future<T> future;
  // Worker and UI callback share these two slots, and exactly one is filled: an exception cannot
  // cross threads by itself, so it travels as a pointer. Without a failure the value is present,
  // which makes the double dereference below valid.
  auto value = std::make_shared<std::optional<T>>();
  auto failure = std::make_shared<std::exception_ptr>();
  runInPool(
      receiver,
      [work = std::move(work), value, failure] {
        try {
          *value = work();
        } catch (...) {
          *failure = std::current_exception();
        }
      },
      [future, value, failure] {
        if (*failure) {
          future.fail(*failure);
        } else {
          future.complete(std::move(**value));
        }
      });
  return future;
}

// A course folder is an absolute path; anything else (a relative path
// written by another device) would be read against wherever the app runs.
bool usableFolder(const QString& folder) { return QDir::isAbsolutePath(folder); }

// Drops one trailing slash, so "/a/b/" becomes "/a/b", but leaves the root "/" whole.
QString cleanFolder(QString folder) {
  if (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);
  return folder;
}

FileOpener& defaultOpener() {
  static FileOpener opener;
  return opener;
}

// Takes precedence over the default opener while it is set; setting an empty function brings the
// default back.
FileOpener& testOpener() {
  static FileOpener opener;
  return opener;
}

Future<Done> callFiles(const char* method, const QString& path) {
  Future<Done> done;
  MethodChannel(channels::kFiles).invokeMethod(method, Json(path.toStdString()), [done](const MethodResult& result) {
    if (result.ok()) {
      done.complete(Done{});
    } else if (result.isError()) {
      const MethodError& error = result.error();
      done.fail(std::make_exception_ptr(std::runtime_error(error.code + ": " + error.message)));
    } else {
      // Neither a result nor an error came back, so the future fails here rather than leaving the
      // caller waiting.
      done.fail(std::make_exception_ptr(std::runtime_error("vamsu/bestanden has no answer")));
    }
  });
  return done;
}

}  // namespace

Future<std::vector<FolderFile>> listFolder(QObject& receiver, const QString& folder) {
  if (!usableFolder(folder)) return Future<std::vector<FolderFile>>::ready({});
  return inPool<std::vector<FolderFile>>(receiver, [folder] { return FileWork::listFolder(folder); });
}

Future<std::vector<FolderFile>> searchContent(QObject& receiver, const QString& folder, const QString& query) {
  using Files = std::vector<FolderFile>;
  const QString text = query.trimmed();
  const QString root = cleanFolder(folder);
  if (text.isEmpty() || !usableFolder(root)) return Future<Files>::ready({});
  const std::optional<SearchCommand> command = contentSearchCommand(root, text);
  // Having no index command on this desktop gives an empty result, not a failure, so callers
  // cannot tell it from a search without matches.
  if (!command) return Future<Files>::ready({});

  Future<Files> found;
  // The index answers while the UI goes on; the process belongs to the
  // receiver, so a screen that goes away takes a search under way with it.
  auto* process = new QProcess(&receiver);
  process->setProgram(command->program);
  process->setArguments(command->arguments);
  // With null devices the command cannot wait for input, and its error output is dropped instead
  // of mixing with the paths read later.
  process->setStandardInputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  // Only a failed start is handled here, because QProcess then emits no finished signal. A crash
  // emits both signals, so completing here for that too would complete the future twice.
  QObject::connect(process, &QProcess::errorOccurred, process, [process, found](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart) return;
    found.complete({});
    process->deleteLater();
  });
  QObject::connect(process, &QProcess::finished, process,
                   [process, found, root, &receiver](int code, QProcess::ExitStatus status) {
                     // Deletion waits for the event loop, so the output can still be read further
                     // down.
                     process->deleteLater();
                     if (status != QProcess::NormalExit || code != 0) {
                       found.complete({});
                       return;
                     }
                     const QStringList lines = QString::fromUtf8(process->readAllStandardOutput()).split(QLatin1Char('\n'));
                     // Matching the lines to files happens on the pool; if that fails, the search
                     // still completes, with an empty list.
                     inPool<Files>(receiver, [root, lines] { return FileWork::filesFromLines(root, lines); })
                         .listen([found](const Files* files, std::exception_ptr) { found.complete(files ? *files : Files{}); });
                   });
  // Starting comes after both connections, so an early start failure is not missed.
  process->start();
  return found;
}

Future<QString> moveInto(QObject& receiver, const QString& file, const QString& folder) {
  return inPool<QString>(receiver, [file, folder] { return FileWork::moveInto(file, folder); });
}

Future<int> copyInto(QObject& receiver, const QString& folder, const QStringList& sources) {
  return inPool<int>(receiver, [folder, sources] { return FileWork::copyInto(folder, sources); });
}

Future<Done> renameFile(QObject& receiver, const QString& file, const QString& newName) {
  // inPool needs a value to carry back, hence the Done; an exception from the rename fails the
  // future instead.
  return inPool<Done>(receiver, [file, newName] {
    FileWork::renameFile(file, newName);
    return Done{};
  });
}

void openFile(const QString& path) { openAddress(QUrl::fromLocalFile(path)); }

// With neither opener set, the call does nothing and reports nothing.
void openAddress(const QUrl& address) {
  if (testOpener()) {
    testOpener()(address);
  } else if (defaultOpener()) {
    defaultOpener()(address);
  }
}

void setDefaultFileOpener(FileOpener opener) { defaultOpener() = std::move(opener); }
void setFileOpener(FileOpener opener) { testOpener() = std::move(opener); }

Future<Done> trashFile(const QString& path) { return callFiles("prullenbak", path); }
Future<Done> revealFile(const QString& path) { return callFiles("toon", path); }

}  // namespace vamsu::app
