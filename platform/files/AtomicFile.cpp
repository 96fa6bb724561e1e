#include "platform/files/AtomicFile.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vamsu {
namespace {

bool fail(QString* error, const QString& what) {
  if (error) *error = what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
  return false;
}

bool writeAll(int fd, const QByteArray& bytes) {
  const char* p = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= n;
  }
  return true;
}

}  // namespace

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error) {
  const QFileInfo info(path);
  const QString folder = info.absolutePath();
  if (!QDir().mkpath(folder)) {
    errno = EACCES;
    return fail(error, QStringLiteral("Cannot create folder %1").arg(folder));
  }

  // mkstemp keeps two writers of one file from sharing a temporary file.
  QByteArray tmpl = QFile::encodeName(folder + QLatin1Char('/') + QLatin1Char('.') +
                                      info.fileName() + QStringLiteral(".XXXXXX"));
  const int fd = ::mkstemp(tmpl.data());
  if (fd < 0) return fail(error, QStringLiteral("Cannot create a temporary file in %1").arg(folder));
  ::fchmod(fd, 0644);

  const auto abandon = [&](const QString& what) {
    const int saved = errno;
    ::close(fd);
    ::unlink(tmpl.constData());
    errno = saved;
    return fail(error, what);
  };
  if (!writeAll(fd, bytes)) return abandon(QStringLiteral("Cannot write %1").arg(path));
  if (::fsync(fd) != 0) return abandon(QStringLiteral("Cannot flush %1").arg(path));
  if (::close(fd) != 0) {
    const int saved = errno;
    ::unlink(tmpl.constData());
    errno = saved;
    return fail(error, QStringLiteral("Cannot close %1").arg(path));
  }
  if (::rename(tmpl.constData(), QFile::encodeName(info.absoluteFilePath()).constData()) != 0) {
    const int saved = errno;
    ::unlink(tmpl.constData());
    errno = saved;
    return fail(error, QStringLiteral("Cannot replace %1").arg(path));
  }
  // The rename itself must reach the disk too, or a crash can bring back the old file.
  const int dirFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

}  // namespace vamsu
