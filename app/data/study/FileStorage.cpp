#include "app/data/study/FileStorage.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QRegularExpression>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "app/core/AppPool.h"
#include "app/core/Chunks.h"
#include "app/core/PoolTask.h"
#include "app/data/AppError.h"
#include "app/data/study/StudyBackup.h"
#include "app/data/study/StudyFile.h"
#include "app/data/study/StudyJson.h"
#include "app/data/study/StudyParse.h"
#include "app/data/study/StudyTime.h"
#include "platform/files/FileSystem.h"
#include "platform/time/Clock.h"

namespace vamsu::app {
namespace {

QString join(const QString& folder, const QString& name) { return folder + QLatin1Char('/') + name; }

// Every writer of the study file, in this process or another, holds the
// lock beside it from before it makes its temporary file until the rename
// (a commit that was overtaken once, from before it reads the file again):
// a temporary found under the lock is one a killed writer left. A commit
// waits for another writer, but not once the app is quitting: the other
// process may be stopped with the lock held. A folder deleted meanwhile is
// made again, as a write would make it.
std::shared_ptr<void> lockStudy(FileSystem& files, const QString& folder, const QString& lock) {
  const auto quitting = [] { return AppPool::stopping(); };
  try {
    return files.lockExclusive(lock, quitting);
  } catch (const FileError& e) {
    if (!e.notFound() || files.status(folder)) throw;
  }
  files.makeFolders(folder);
  return files.lockExclusive(lock, quitting);
}

// A writer killed mid-write leaves a whole study behind in its temporary
// file. They are looked for once, at the storage's first read, and taken
// away under the lock; a folder without any is not locked at all. While
// another process holds the lock, its temporary may be its live write: they
// are left alone and the study is read as it stands, without waiting.
void removeLeftTemporaries(FileSystem& files, const QString& folder, const QString& target, const QString& lock) {
  try {
    const QString name = QFileInfo(target).fileName();
    bool any = false;
    for (const FolderEntry& entry : files.list(folder)) any = any || FileSystem::isTemporaryOf(entry.name, name);
    if (!any) return;
    const std::shared_ptr<void> held = files.tryLockExclusive(lock);
    files.removeLeftTemporaries(target);
  } catch (const FileError&) {
    // Left for the next start: a temporary is waste, not damage.
  }
}

template <typename T, typename F>
Future<T> attempt(F f) {
  try {
    return Future<T>::ready(f());
  } catch (...) {
    return Future<T>::failed(std::current_exception());
  }
}

}  // namespace

DownloadNudge::DownloadNudge(Clock& clock, std::function<void(const QString&)> request)
    : clock_(clock), request_(std::move(request)) {}

void DownloadNudge::operator()(const QString& path) {
  const std::int64_t now = clock_.nowMicros();
  if (lastMicros_ && now - *lastMicros_ < 30'000'000) return;
  lastMicros_ = now;
  try {
    if (request_) request_(path);
  } catch (...) {
  }
}

DownloadNudge& DownloadNudge::processWide() {
  static DownloadNudge nudge(Clock::system());
  return nudge;
}

FileStorage::FileStorage(QString folder, FileSystem& files, Clock& clock, Options options)
    : files_(files),
      clock_(clock),
      folder_(std::move(folder)),
      options_(std::move(options)),
      receiver_(std::make_unique<QObject>()) {}

FileStorage::~FileStorage() = default;

std::shared_ptr<FileStorage> FileStorage::own(QString folder, FileSystem& files, Clock& clock,
                                              bool offThread) {
  Options options;
  options.label = QStringLiteral("Op dit apparaat");
  options.offThread = offThread;
  return std::make_shared<FileStorage>(std::move(folder), files, clock, std::move(options));
}

QString FileStorage::studyFile() const { return join(folder_, QString::fromLatin1(kStudyFile)); }

// Hidden, so that the folder shows the study and its backups only.
QString FileStorage::lockFile() const { return join(folder_, QStringLiteral(".vamsu.json.lock")); }

template <typename T>
Future<T> FileStorage::run(std::function<T()> work, bool background) {
  if (!options_.offThread) return attempt<T>(work);
  struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;
  };
  Future<T> answer;
  auto outcome = std::make_shared<Outcome>();
  auto task = [work = std::move(work), outcome] {
    try {
      outcome->value.emplace(work());
    } catch (...) {
      outcome->error = std::current_exception();
    }
  };
  auto answered = [answer, outcome] {
    if (outcome->error) {
      answer.fail(outcome->error);
    } else {
      answer.complete(std::move(*outcome->value));
    }
  };
  if (background) {
    runInBackground(*receiver_, std::move(task), std::move(answered));
  } else {
    runInPool(*receiver_, std::move(task), std::move(answered));
  }
  return answer;
}

std::string FileStorage::stampOf(const FileStatus& status) {
  // The inode tells apart two files that were put in place within the same
  // tick of the file system's clock with the same size.
  return std::to_string(status.modifiedMicros) + ':' + std::to_string(status.size) + ':' +
         std::to_string(status.inode);
}

Future<std::optional<std::string>> FileStorage::stamp() {
  return attempt<std::optional<std::string>>([&]() -> std::optional<std::string> {
    const auto status = files_.status(studyFile());
    if (!status) return std::nullopt;
    return stampOf(*status);
  });
}

bool FileStorage::firstRead() { return !std::exchange(read_, true); }

bool FileStorage::present() const {
  if (files_.status(studyFile())) return true;
  // The download nudge keeps state of its own: asked on this thread only.
  if (options_.checksArrival && studyOnItsWay(files_, folder_, options_.fetch)) throw StudyOnItsWay();
  return false;
}

Future<std::optional<std::string>> FileStorage::read() {
  // Whether a missing file is on its way is asked here; the bytes are read
  // on the pool.
  if (options_.checksArrival) {
    try {
      if (!present()) return Future<std::optional<std::string>>::ready(std::nullopt);
    } catch (...) {
      return Future<std::optional<std::string>>::failed(std::current_exception());
    }
  }
  return run<std::optional<std::string>>([files = &files_, file = studyFile(), tidy = firstRead(), folder = folder_,
                                          lock = lockFile()]() -> std::optional<std::string> {
    if (tidy) removeLeftTemporaries(*files, folder, file, lock);
    if (!files->status(file)) return std::nullopt;
    return files->read(file, FileSystem::kMaxReadBytes);
  });
}

Future<std::optional<std::string>> FileStorage::write(const std::string& text) {
  return run<std::optional<std::string>>(
      [files = &files_, target = studyFile(), lock = lockFile(), folder = folder_, text]() -> std::optional<std::string> {
        const std::shared_ptr<void> held = lockStudy(*files, folder, lock);
        return stampOf(files->replace(target, text, FileSystem::uniqueTemporary(target)));
      });
}

Future<std::optional<Study>> FileStorage::readStudy() {
  if (options_.checksArrival) {
    try {
      if (!present()) return Future<std::optional<Study>>::ready(std::nullopt);
    } catch (...) {
      return Future<std::optional<Study>>::failed(std::current_exception());
    }
  }
  return run<std::optional<Study>>([files = &files_, file = studyFile(), tidy = firstRead(), folder = folder_,
                                    lock = lockFile()]() -> std::optional<Study> {
    if (tidy) removeLeftTemporaries(*files, folder, file, lock);
    const std::optional<FileStatus> status = files->status(file);
    if (!status) return std::nullopt;
    // The bytes go as soon as the rows are made from them.
    FileBytes bytes;
    files->readInto(file, bytes);
    return parseStudyBytes(bytes);
  });
}

Future<StudyLock> FileStorage::lock() {
  return run<StudyLock>([files = &files_, lock = lockFile(), folder = folder_] {
    return std::make_shared<HeldLock>(lockStudy(*files, folder, lock));
  });
}

Future<std::optional<std::string>> FileStorage::writeStudy(const Study& study, const std::optional<std::string>& base,
                                                           const StudyLock& held) {
  return run<std::optional<std::string>>(
      [files = &files_, target = studyFile(), lock = lockFile(), folder = folder_, study, base,
       held]() -> std::optional<std::string> {
        // The commit ends here, whatever happens: a lock it held goes now,
        // not when the answer reaches the UI thread.
        const auto releasing = qScopeGuard([&held] {
          if (held) held->release();
        });
        const std::string text = encodeStudy(study);
        const std::shared_ptr<void> own = held ? nullptr : lockStudy(*files, folder, lock);
        // Another writer may have come first since this commit read the
        // file: then nothing is written and the commit is made again on
        // that writer's file.
        const auto unchanged = [&] {
          const auto now = files->status(target);
          if ((now ? std::optional<std::string>(stampOf(*now)) : std::nullopt) != base) throw StudyChanged();
        };
        unchanged();
        return stampOf(files->replace(target, text, FileSystem::uniqueTemporary(target), unchanged));
      });
}

Future<Done> FileStorage::backup() {
  if (!options_.keepsBackups) return done();
  return run<Done>([files = &files_, folder = folder_, file = studyFile(), lock = lockFile(), now = clock_.nowMicros()] {
    if (!files->status(file)) return Done{};
    // Under the study's lock: the backups' temporaries found there were
    // left by a writer that died. While another process holds it, this
    // round is left to the next one.
    std::shared_ptr<void> held;
    try {
      held = files->tryLockExclusive(lock);
    } catch (const FileError& e) {
      if (e.code() == EWOULDBLOCK) return Done{};
      throw;
    }
    rotateBackups(*files, join(folder, QString::fromLatin1(kBackupFolder)), file, now);
    return Done{};
  }, true);
}

namespace {

// Whether anything, a link too, is at the path (links are not followed).
bool anythingAt(const QString& path) {
  const QFileInfo info(path);
  return info.exists() || info.isSymLink();
}

// Whether the file, reached as the system reaches it, stays in the document
// folder of the storage's folder as it really lies. The part of the path
// that is there already is resolved, every link in it followed: a link in
// the folder (which a synchronised cloud folder brings from another machine
// as readily as a row's path) must not lead a write, a removal or an open
// out of it, nor may a link that leads nowhere, where a write would make
// the file it names. What is not there yet is made as plain folders.
bool staysInside(const QString& folder, const QString& base, const QString& file) {
  QString there = file;
  while (!anythingAt(there)) {
    if (there == base) return true;  // no document folder yet: nothing to follow
    there = QFileInfo(there).path();
  }
  const QString root = QFileInfo(folder).canonicalFilePath();
  const QString real = QFileInfo(there).canonicalFilePath();
  const QString inside = root + QLatin1Char('/') + QString::fromLatin1(FileStorage::kDocumentFolder);
  return !root.isEmpty() && !real.isEmpty() && (real == inside || real.startsWith(inside + QLatin1Char('/')));
}

}  // namespace

QString FileStorage::documentFile(const QString& path) const {
  const QString base = QDir::cleanPath(join(folder_, QString::fromLatin1(kDocumentFolder)));
  // A path from the study must stay inside the document folder: nothing
  // absolute and no step up, however it is spelled.
  const bool refused = path.isEmpty() || path.startsWith(QLatin1Char('/')) ||
                       path.contains(QChar(u'\0')) ||
                       path.split(QLatin1Char('/')).contains(QStringLiteral(".."));
  const QString file = QDir::cleanPath(join(base, path));
  if (refused || !file.startsWith(base + QLatin1Char('/')) || !staysInside(folder_, base, file)) {
    throw AppError(errors::pathOutside());
  }
  return file;
}

Future<Done> FileStorage::saveFile(const QString& path, const QByteArray& bytes) {
  return attempt<Done>([&] {
    const QString file = documentFile(path);
    files_.makeFolders(QFileInfo(file).path());
    files_.writeFlushed(file, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    return Done{};
  });
}

QUrl FileStorage::fileUrl(const QString& path) const { return QUrl::fromLocalFile(documentFile(path)); }

Future<Done> FileStorage::removeFile(const QString& path) {
  return attempt<Done>([&] {
    const QString file = documentFile(path);
    if (files_.status(file)) files_.remove(file);
    return Done{};
  });
}

bool isBackupName(const QString& name) {
  static const QRegularExpression form(QStringLiteral(R"(^vamsu-\d{4}-\d{2}-\d{2}\.json$)"));
  return form.match(name).hasMatch();
}

void rotateBackups(FileSystem& files, const QString& backupFolder, const QString& studyFile,
                   std::int64_t nowMicros) {
  files.makeFolders(backupFolder);
  const QDate today = QDateTime::fromMSecsSinceEpoch(nowMicros / 1000, Qt::LocalTime).date();
  const QString target =
      join(backupFolder, QStringLiteral("vamsu-") + dbDate(today) + QStringLiteral(".json"));
  if (!files.status(target)) backUpStudy(files, studyFile, target);
  static const QRegularExpression leftTemporary(QStringLiteral(R"(^(vamsu-\d{4}-\d{2}-\d{2}\.json)\.\d+(-\d+)?\.tmp$)"));
  QStringList backups;
  for (const FolderEntry& entry : files.list(backupFolder)) {
    if (entry.kind != FileKind::File) continue;
    if (isBackupName(entry.name)) {
      backups.push_back(entry.name);
    } else if (leftTemporary.match(entry.name).hasMatch()) {
      try {
        files.remove(join(backupFolder, entry.name));
      } catch (const FileError&) {
      }
    }
  }
  std::sort(backups.begin(), backups.end(), std::greater<>());
  for (qsizetype i = FileStorage::kBackupsKept; i < backups.size(); ++i) {
    files.remove(join(backupFolder, backups[i]));
  }
}

bool studyOnItsWay(FileSystem& files, const QString& folder,
                   const std::function<void(const QString&)>& nudge) {
  std::vector<FolderEntry> entries;
  try {
    entries = files.list(folder);
  } catch (const FileError& e) {
    if (!e.notFound()) return true;
    const QFileInfo info(folder);
    try {
      return files.status(join(info.path(), QLatin1Char('.') + info.fileName() + QStringLiteral(".icloud")))
          .has_value();
    } catch (const FileError&) {
      return true;
    }
  }
  bool sign = false;
  for (const FolderEntry& entry : entries) {
    if (entry.name == QLatin1String(".vamsu.json.icloud")) {
      if (nudge) nudge(join(folder, QString::fromLatin1(FileStorage::kStudyFile)));
      return true;
    }
    if (!sign) {
      sign = entry.name == QLatin1String("Back-ups") || entry.name == QLatin1String("documenten") ||
             entry.name == QLatin1String("focus-iphone.json") ||
             entry.name == QLatin1String("focus-ipad.json") ||
             (entry.name.startsWith(QLatin1Char('.')) && entry.name.endsWith(QLatin1String(".icloud")));
    }
  }
  return sign;
}

PickedFolder judgeFolder(const QString& path) {
  QString p = path;
  if (p.endsWith(QLatin1Char('/'))) p.chop(1);
  const QString drive = QStringLiteral("/Mobile Documents/com~apple~CloudDocs");
  const qsizetype at = p.indexOf(drive);
  if (at < 0) return PickedFolder::notICloud;
  return p.mid(at + drive.size()).toLower() == QLatin1String("/vamsu") ? PickedFolder::vamsu
                                                                       : PickedFolder::otherICloud;
}

}  // namespace vamsu::app
