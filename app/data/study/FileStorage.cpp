#include "app/data/study/FileStorage.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QRegularExpression>

#include <algorithm>

#include "app/core/Chunks.h"
#include "app/core/KeptOne.h"
#include "app/core/PoolTask.h"
#include "app/data/AppError.h"
#include "app/data/study/StudyFile.h"
#include "app/data/study/StudyParse.h"
#include "app/data/study/StudyTime.h"
#include "platform/files/FileSystem.h"
#include "platform/time/Clock.h"

namespace vamsu::app {
namespace {

QString join(const QString& folder, const QString& name) { return folder + QLatin1Char('/') + name; }

// The study's bytes are kept between reads as the parser is: a study read
// again after another device changed it fills the same memory. Kept up to
// a size far beyond any real study.
struct KeepReadBytes {
  bool operator()(const FileBytes& bytes) const { return bytes.memory.capacity() <= (std::size_t{64} << 20); }
};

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
Future<T> FileStorage::run(std::function<T()> work) {
  if (!options_.offThread) return attempt<T>(work);
  struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;
  };
  Future<T> answer;
  auto outcome = std::make_shared<Outcome>();
  runInPool(
      *receiver_,
      [work = std::move(work), outcome] {
        try {
          outcome->value.emplace(work());
        } catch (...) {
          outcome->error = std::current_exception();
        }
      },
      [answer, outcome] {
        if (outcome->error) {
          answer.fail(outcome->error);
        } else {
          answer.complete(std::move(*outcome->value));
        }
      });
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
  return run<std::optional<std::string>>([files = &files_, file = studyFile()]() -> std::optional<std::string> {
    if (!files->status(file)) return std::nullopt;
    return files->read(file);
  });
}

Future<std::optional<std::string>> FileStorage::write(const std::string& text) {
  return run<std::optional<std::string>>([files = &files_, target = studyFile(), text]() -> std::optional<std::string> {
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
  return run<std::optional<Study>>([files = &files_, file = studyFile()]() -> std::optional<Study> {
    const std::optional<FileStatus> status = files->status(file);
    if (!status) return std::nullopt;
    KeptOne<FileBytes, KeepReadBytes> bytes;
    // New memory is made ready side by side: a first read of years of rows
    // would otherwise take the faults of every fresh page one by one. A
    // file far beyond any study is refused by the read without its memory.
    if (status->size >= 0 && status->size <= FileSystem::kMaxReadBytes &&
        bytes->fit(static_cast<std::size_t>(status->size))) {
      touchFresh({{bytes->memory.data(), bytes->memory.size()}});
    }
    files->readInto(file, *bytes);
    return parseStudyBytes(*bytes);
  });
}

namespace {

// The bytes go to the temporary file first, flushed, before the lock is
// taken, so that the lock is held for the rename alone.
void writeTemporary(FileSystem& files, const QString& temporary, std::string_view text) {
  try {
    files.writeFlushed(temporary, text);
  } catch (const FileError& e) {
    const QString folder = QFileInfo(temporary).path();
    if (!e.notFound() || files.status(folder)) throw;
    files.makeFolders(folder);
    files.writeFlushed(temporary, text);
  }
}

}  // namespace

Future<std::optional<std::string>> FileStorage::writeStudy(const Study& study,
                                                           const std::optional<std::string>& base) {
  return run<std::optional<std::string>>(
      [files = &files_, target = studyFile(), lock = lockFile(), folder = folder_, study,
       base]() -> std::optional<std::string> {
        const std::string text = encodeStudy(study);
        const QString temporary = FileSystem::uniqueTemporary(target);
        try {
          writeTemporary(*files, temporary, text);
          const std::shared_ptr<void> held = files->lockExclusive(lock);
          const auto now = files->status(target);
          if ((now ? std::optional<std::string>(stampOf(*now)) : std::nullopt) != base) throw StudyChanged();
          const auto written = files->status(temporary);
          if (!written) throw FileError(QStringLiteral("Lost"), temporary, ENOENT);
          files->rename(temporary, target);
          // The rename must reach the disk too, or a crash can bring the old file back.
          files->syncFolder(folder);
          return stampOf(*written);
        } catch (...) {
          try {
            if (files->status(temporary)) files->remove(temporary);
          } catch (...) {
          }
          throw;
        }
      });
}

Future<Done> FileStorage::backup() {
  if (!options_.keepsBackups) return done();
  return run<Done>([files = &files_, folder = folder_, file = studyFile(), now = clock_.nowMicros()] {
    if (files->status(file)) rotateBackups(*files, join(folder, QString::fromLatin1(kBackupFolder)), file, now);
    return Done{};
  });
}

QString FileStorage::documentFile(const QString& path) const {
  const QString base = join(folder_, QString::fromLatin1(kDocumentFolder));
  // A path from the study must stay inside the document folder: nothing
  // absolute and no step up, however it is spelled.
  const bool refused = path.isEmpty() || path.startsWith(QLatin1Char('/')) ||
                       path.contains(QChar(u'\0')) ||
                       path.split(QLatin1Char('/')).contains(QStringLiteral(".."));
  const QString file = QDir::cleanPath(join(base, path));
  if (refused || !file.startsWith(QDir::cleanPath(base) + QLatin1Char('/'))) {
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
  if (!files.status(target)) {
    if (const auto clean = withoutSecret(files.read(studyFile))) {
      files.replace(target, *clean, FileSystem::processTemporary(target));
    }
  }
  QStringList backups;
  for (const FolderEntry& entry : files.list(backupFolder)) {
    if (entry.kind == FileKind::File && isBackupName(entry.name)) backups.push_back(entry.name);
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
