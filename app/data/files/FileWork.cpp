/*
 * Walks, moves, copies and renames documents on disk with blocking calls, and derives a folder
 * suggestion from paths alone. Listing and the search lines both build their results through
 * fileAt, so a file gets the same fields by either route. Moving and copying first make the target
 * folder, then ask freePath for an unused name, then touch the file. Nothing is rolled back: when
 * a copy throws halfway, the files copied before it stay.
 */
#include "app/data/files/FileWork.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <stdexcept>

#include <sys/stat.h>

#include "app/data/AppError.h"

namespace vamsu::app::FileWork {

namespace {

// FolderFile::subfolder and categoryOf split `folders` at this same text, so both definitions must
// stay equal.
const QString kSeparator = QStringLiteral(" / ");

// One trailing "/" dropped from a path longer than one character.
QString clean(QString path) {
  if (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
  return path;
}

// The path with "/" after it, also for the root.
QString asPrefix(const QString& folder) {
  return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

bool hiddenPart(const QString& part) {
  return part.startsWith(QLatin1Char('.')) || part.startsWith(QLatin1Char('_'));
}

// Anything at the path, a link (also a broken one) included.
bool exists(const QString& path) {
  struct stat info {};
  return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// Both device and inode must match, since inode numbers repeat across file systems. Lets
// renameFile tell a case-only change of one file from a second file; a missing path gives false.
bool sameEntry(const QString& a, const QString& b) {
  struct stat x {};
  struct stat y {};
  return ::lstat(QFile::encodeName(a).constData(), &x) == 0 &&
         ::lstat(QFile::encodeName(b).constData(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

[[noreturn]] void fail(const QString& what, const QString& path) {
  throw std::runtime_error((what + QLatin1Char(' ') + path).toStdString());
}

// folder/name, else folder/"stem n.ext" for the first n from 2 that is free.
QString freePath(const QString& folder, const QString& name) {
  const QString prefix = asPrefix(folder);
  QString path = prefix + name;
  const auto [stem, extension] = splitName(name);
  // For "notes.pdf" with "notes.pdf" and "notes 2.pdf" present this ends at "notes 3.pdf". A
  // folder name is split as well, so "v1.2" becomes "v1 2.2".
  for (int n = 2; exists(path); ++n) path = prefix + stem + QLatin1Char(' ') + QString::number(n) + extension;
  return path;
}

// `parts` runs from the listed folder down to the file name and must not be empty, as back() takes
// the name. For {"Slides", "Week 1", "a.pdf"} `folders` is "Slides / Week 1".
FolderFile fileAt(const QString& path, const QStringList& parts) {
  const QFileInfo info(path);
  FolderFile file;
  file.name = parts.back();
  file.folders = parts.mid(0, parts.size() - 1).join(kSeparator);
  file.path = path;
  file.size = info.size();
  file.modified = info.lastModified();
  return file;
}

// Hidden folders are not entered at all: a ".git" holds thousands of files
// that would be read only to be dropped.
void walk(const QString& folder, const QStringList& above, std::vector<FolderFile>& out) {
  const QFileInfoList entries =
      QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
  for (const QFileInfo& entry : entries) {
    const QString name = entry.fileName();
    // Skipping links keeps the recursion finite, as a link to a parent folder would lead back
    // here.
    if (hiddenPart(name) || entry.isSymLink()) continue;
    QStringList parts = above;
    parts << name;
    if (entry.isDir()) {
      walk(entry.filePath(), parts, out);
    } else if (entry.isFile()) {
      out.push_back(fileAt(entry.filePath(), parts));
    }
  }
}

// Copies the tree depth first and counts files, not folders; an empty folder is made but adds 0.
// Names starting with "_" are copied, unlike in walk, which leaves them out.
int copyTree(const QString& source, const QString& target) {
  if (!QDir().mkpath(target)) fail(QStringLiteral("Cannot make"), target);
  int count = 0;
  const QFileInfoList entries =
      QDir(source).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
  for (const QFileInfo& entry : entries) {
    const QString name = entry.fileName();
    if (name.startsWith(QLatin1Char('.')) || entry.isSymLink()) continue;
    const QString to = target + QLatin1Char('/') + name;
    if (entry.isDir()) {
      count += copyTree(entry.filePath(), to);
    } else if (entry.isFile()) {
      if (!QFile::copy(entry.filePath(), to)) fail(QStringLiteral("Cannot copy to"), to);
      ++count;
    }
  }
  return count;
}

// Whether `inner` is `outer` or lies inside it.
bool within(const QString& inner, const QString& outer) {
  // The added "/" makes whole folder names count: "/s/Wis2" is not inside "/s/Wis".
  return inner == outer || inner.startsWith(asPrefix(outer));
}

QString parentOf(const QString& path) {
  const QString trimmed = clean(path);
  const qsizetype slash = trimmed.lastIndexOf(QLatin1Char('/'));
  if (slash <= 0) return QStringLiteral("/");
  return trimmed.left(slash);
}

}  // namespace

QString nameTaken() { return QStringLiteral("Er staat al een bestand met die naam."); }

std::vector<FolderFile> listFolder(const QString& folder) {
  std::vector<FolderFile> files;
  if (!QFileInfo(folder).isDir()) return files;
  walk(folder, {}, files);
  // Stable, so files with equal times keep the order in which walk met them.
  std::stable_sort(files.begin(), files.end(),
                   [](const FolderFile& a, const FolderFile& b) { return a.modified > b.modified; });
  return files;
}

std::vector<FolderFile> filesFromLines(const QString& folder, const QStringList& lines) {
  const QString prefix = asPrefix(clean(folder));
  std::vector<FolderFile> files;
  for (const QString& raw : lines) {
    QString line = raw.trimmed();
    if (line.startsWith(QLatin1String("file://"))) line = QUrl(line).toLocalFile();
    if (line.isEmpty() || !line.startsWith(prefix)) continue;
    const QStringList parts = line.mid(prefix.size()).split(QLatin1Char('/'));
    // An empty part comes from a doubled or trailing "/". The hidden test also drops "." and "..",
    // so a line cannot climb out of the folder with "..".
    if (std::any_of(parts.begin(), parts.end(), [](const QString& p) { return p.isEmpty() || hiddenPart(p); })) {
      continue;
    }
    if (!QFileInfo(line).isFile()) continue;
    files.push_back(fileAt(line, parts));
  }
  return files;
}

QString moveInto(const QString& file, const QString& folder) {
  const QString target = clean(folder);
  // Without this return freePath would find the file's own name taken and move "a.pdf" to "a
  // 2.pdf".
  if (QFileInfo(file).path() == target) return file;
  if (!QDir().mkpath(target)) fail(QStringLiteral("Cannot make"), target);
  const QString to = freePath(target, QFileInfo(file).fileName());
  // A rename never replaces what is there: a name taken meanwhile fails.
  if (!QFile::rename(file, to)) fail(QStringLiteral("Cannot move"), file);
  return to;
}

int copyInto(const QString& folder, const QStringList& sources) {
  const QString target = clean(folder);
  if (!QDir().mkpath(target)) fail(QStringLiteral("Cannot make"), target);
  // Resolved only after mkpath, because canonicalFilePath is empty for a path that does not exist.
  const QString realTarget = QFileInfo(target).canonicalFilePath();
  int count = 0;
  for (const QString& given : sources) {
    // With a trailing "/" kept, fileName() below would be empty.
    const QString source = clean(given);
    const QFileInfo info(source);
    const QString name = info.fileName();
    if (parentOf(source) == target || within(target, source)) continue;
    // The same through links: a folder that holds the target only by a
    // link would be copied into itself without end.
    const QString realSource = info.canonicalFilePath();
    // An empty real path means the source does not exist; it then matches neither branch below and
    // is skipped without an error.
    if (!realSource.isEmpty() && within(realTarget, realSource)) continue;
    if (info.isFile()) {
      const QString to = freePath(target, name);
      if (!QFile::copy(source, to)) fail(QStringLiteral("Cannot copy to"), to);
      ++count;
    } else if (info.isDir()) {
      count += copyTree(source, freePath(target, name));
    }
  }
  return count;
}

void renameFile(const QString& file, const QString& newName) {
  const QFileInfo info(file);
  const auto [stem, extension] = splitName(info.fileName());
  QString cleaned = newName.trimmed();
  // A "/" in the typed name would point into another folder: "Week 1/2" becomes "Week 1-2".
  cleaned.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char(':'), QLatin1Char('-'));
  if (cleaned.isEmpty() || cleaned == stem) return;
  const QString target = info.path() + QLatin1Char('/') + cleaned + extension;
  // A change of case alone is the same file only where names ignore case;
  // here the other spelling may be another file, which must not be lost.
  if (target != file && exists(target) && !sameEntry(file, target)) throw AppError(nameTaken());
  if (!QFile::rename(file, target)) fail(QStringLiteral("Cannot rename"), file);
}

std::optional<QString> nearbyFolder(const std::vector<Course>& courses, const Course& course) {
  std::vector<const Course*> others;
  for (const Course& other : courses) {
    if (other.id != course.id && other.folderPath && !other.folderPath->isEmpty()) others.push_back(&other);
  }
  if (others.empty()) return std::nullopt;
  for (const Course* other : others) {
    // A course without a period matches none here, even if both lack one.
    if (other->period && other->period == course.period && other->year == course.year) {
      return parentOf(*other->folderPath);
    }
  }
  // Otherwise take the deepest folder shared by all parents, comparing whole parts: "/s/jaar1/A"
  // and "/s/jaar2/B" have parents "/s/jaar1" and "/s/jaar2" and give "/s".
  QStringList common = parentOf(*others.front()->folderPath).split(QLatin1Char('/'));
  for (const Course* other : others) {
    const QStringList parts = parentOf(*other->folderPath).split(QLatin1Char('/'));
    qsizetype same = 0;
    while (same < common.size() && same < parts.size() && common[same] == parts[same]) ++same;
    common = common.mid(0, same);
  }
  const QString joined = common.join(QLatin1Char('/'));
  // Parents such as "/a" and "/b" share only the empty part before the first "/", so nothing is
  // suggested.
  if (joined.isEmpty()) return std::nullopt;
  return joined;
}

}  // namespace vamsu::app::FileWork
