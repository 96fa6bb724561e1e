#include "platform/files/FileSystem.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "platform/memory/LargePages.h"

namespace vamsu {
namespace {

QByteArray native(const QString& path) { return QFile::encodeName(path); }

[[noreturn]] void fail(const char* what, const QString& path, int code) {
  throw FileError(QString::fromLatin1(what), path, code);
}

[[noreturn]] void tooLarge(const QString& path) { fail("Cannot read a file this large", path, EFBIG); }

// Opens a regular file of at most `limit` bytes, without blocking, so that
// a FIFO in the file's place cannot hold the open; it is refused with every
// other file that is not regular (a device such as /dev/zero would never
// end). Answers the descriptor and the size fstat gives.
int openRegular(const QString& path, std::int64_t limit, std::size_t& size) {
  const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) fail("Cannot open", path, errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int code = errno;
    ::close(fd);
    fail("Cannot read", path, code);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    if (S_ISDIR(st.st_mode)) fail("Cannot read a folder", path, EISDIR);
    fail("Cannot read what is not a regular file", path, EINVAL);
  }
  if (st.st_size > limit) {
    ::close(fd);
    tooLarge(path);
  }
  size = static_cast<std::size_t>(st.st_size);
  return fd;
}

// Reads `fd` to its end into `memory`, closing it, and answers how many
// bytes were read. The last FileBytes::kRoom bytes of the memory stay free;
// the memory doubles when the file grew past it meanwhile, up to `limit`.
// Sized one byte beyond the file, its end is seen in the same pass.
template <typename Bytes>
std::size_t readAll(int fd, const QString& path, std::int64_t limit, Bytes& memory) {
  std::size_t filled = 0;
  for (;;) {
    if (filled + FileBytes::kRoom >= memory.size()) {
      if (filled > static_cast<std::size_t>(limit)) {
        ::close(fd);
        tooLarge(path);
      }
      memory.resize(std::max<std::size_t>(memory.size() * 2, filled + FileBytes::kRoom + 4096));
    }
    const ssize_t n = ::read(fd, memory.data() + filled, memory.size() - FileBytes::kRoom - filled);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int code = errno;
      ::close(fd);
      fail("Cannot read", path, code);
    }
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return filled;
}

FileKind kindOf(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::File;
  if (S_ISDIR(mode)) return FileKind::Folder;
  if (S_ISLNK(mode)) return FileKind::Link;
  return FileKind::Other;
}

// A file being written: created or truncated, written to its end, then
// flushed and closed by `finish`; a file left unfinished is only closed.
class NewFile {
 public:
  // The study holds the mailbox's secret and the settings a person's
  // habits: nobody else on the machine reads them.
  // Never through a link in the file's place: a write goes where it is
  // told, or fails.
  explicit NewFile(const QString& path)
      : path_(path), fd_(::open(native(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600)) {
    if (fd_ < 0) fail("Cannot create", path, errno);
  }
  ~NewFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  void write(std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
      const ssize_t n = ::write(fd_, p, static_cast<size_t>(left));
      if (n < 0) {
        if (errno == EINTR) continue;
        fail("Cannot write", path_, errno);
      }
      p += n;
      left -= static_cast<std::size_t>(n);
    }
  }

  void finish() {
    if (::fsync(fd_) != 0) fail("Cannot flush", path_, errno);
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) fail("Cannot close", path_, errno);
  }

 private:
  const QString& path_;
  int fd_;
};

class RealFileSystem final : public FileSystem {
 public:
  std::shared_ptr<void> lockExclusive(const QString& path, const std::function<bool()>& giveUp) override {
    const int fd = ::open(native(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) fail("Cannot open the lock", path, errno);
    // Without a way to give up, the kernel ends the wait; with one, the lock
    // is tried again after growing pauses of up to 50 ms.
    std::chrono::microseconds pause{500};
    while (::flock(fd, giveUp ? LOCK_EX | LOCK_NB : LOCK_EX) != 0) {
      if (errno == EINTR) continue;
      const int code = errno;
      if (code == EWOULDBLOCK && !giveUp()) {
        ::usleep(static_cast<useconds_t>(pause.count()));
        pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(50));
        continue;
      }
      ::close(fd);
      fail(code == EWOULDBLOCK ? "Another process holds the lock" : "Cannot lock", path, code);
    }
    // Closing the descriptor releases the lock.
    return std::shared_ptr<void>(new int(fd), [](void* held) {
      const int* descriptor = static_cast<int*>(held);
      ::close(*descriptor);
      delete descriptor;
    });
  }

  std::optional<FileStatus> status(const QString& path) override {
    struct stat st {};
    if (::stat(native(path).constData(), &st) != 0) {
      if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
      fail("Cannot look at", path, errno);
    }
    FileStatus s;
    s.kind = kindOf(st.st_mode);
    s.modifiedMicros = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000 +
                       st.st_mtim.tv_nsec / 1000;
    s.size = st.st_size;
    s.inode = st.st_ino;
    return s;
  }

  std::string read(const QString& path, std::int64_t limit) override {
    std::size_t size = 0;
    const int fd = openRegular(path, limit, size);
    // The room past the end stays in the string's capacity, so that a
    // reader looking ahead in wide steps (a SIMD JSON parser) can take the
    // bytes where they lie.
    std::string bytes;
    bytes.reserve(size + 1 + FileBytes::kRoom);
    adviseLargePages(bytes.data(), bytes.capacity());
    bytes.resize(size + 1 + FileBytes::kRoom);
    bytes.resize(readAll(fd, path, limit, bytes));
    return bytes;
  }

  void readInPieces(const QString& path, std::int64_t limit, const std::function<void(const ReadSome&)>& reader) override {
    std::size_t size = 0;
    const int fd = openRegular(path, limit, size);
    const struct Closing {
      int fd;
      ~Closing() { ::close(fd); }
    } closing{fd};
    std::int64_t total = 0;
    reader([&](char* into, std::size_t room) -> std::size_t {
      for (;;) {
        const ssize_t n = ::read(fd, into, room);
        if (n < 0) {
          if (errno == EINTR) continue;
          fail("Cannot read", path, errno);
        }
        // A file that grew past the limit meanwhile is refused as a larger one is.
        total += n;
        if (total > limit) tooLarge(path);
        return static_cast<std::size_t>(n);
      }
    });
  }

  void readInto(const QString& path, FileBytes& bytes) override {
    std::size_t size = 0;
    const int fd = openRegular(path, kMaxReadBytes, size);
    bytes.fit(size);
    bytes.size = readAll(fd, path, kMaxReadBytes, bytes.memory);
    std::fill_n(bytes.memory.begin() + static_cast<std::ptrdiff_t>(bytes.size), FileBytes::kRoom, '\0');
  }

  void writeFlushed(const QString& path, std::string_view bytes) override {
    NewFile file(path);
    file.write(bytes);
    file.finish();
  }

  void writeFlushedInPieces(const QString& path, const Pieces& pieces) override {
    NewFile file(path);
    pieces([&file](std::string_view bytes) { file.write(bytes); });
    file.finish();
  }

  void rename(const QString& from, const QString& to) override {
    if (::rename(native(from).constData(), native(to).constData()) != 0) {
      fail("Cannot rename", from, errno);
    }
  }

  void remove(const QString& path) override {
    if (::unlink(native(path).constData()) != 0) fail("Cannot remove", path, errno);
  }

  void makeFolders(const QString& path) override {
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    struct stat st {};
    if (::stat(native(clean).constData(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) fail("Cannot create folder", path, ENOTDIR);
      return;
    }
    // Each missing folder from the top down, open to its owner only.
    const qsizetype slash = clean.lastIndexOf(QLatin1Char('/'));
    if (slash > 0) makeFolders(clean.left(slash));
    if (::mkdir(native(clean).constData(), 0700) != 0 && errno != EEXIST) {
      fail("Cannot create folder", path, errno);
    }
    if (::stat(native(clean).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      fail("Cannot create folder", path, ENOTDIR);
    }
  }

  std::vector<FolderEntry> list(const QString& folder) override {
    DIR* dir = ::opendir(native(folder).constData());
    if (!dir) fail("Cannot list", folder, errno);
    std::vector<FolderEntry> entries;
    const QByteArray base = native(folder) + '/';
    while (dirent* e = ::readdir(dir)) {
      if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
      FolderEntry entry;
      entry.name = QFile::decodeName(e->d_name);
      struct stat st {};
      if (::lstat((base + e->d_name).constData(), &st) == 0) entry.kind = kindOf(st.st_mode);
      entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    return entries;
  }

  void syncFolder(const QString& folder) override {
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
  }
};

}  // namespace

std::shared_ptr<void> FileSystem::lockExclusive(const QString&, const std::function<bool()>&) { return nullptr; }

FileSystem::ReadSome FileSystem::readingOf(std::string_view bytes) {
  return [bytes, at = std::size_t{0}](char* into, std::size_t room) mutable {
    const std::size_t n = std::min(room, bytes.size() - at);
    std::copy_n(bytes.data() + at, n, into);
    at += n;
    return n;
  };
}

void FileSystem::readInPieces(const QString& path, std::int64_t limit,
                              const std::function<void(const ReadSome&)>& reader) {
  const std::string bytes = read(path, limit);
  reader(readingOf(bytes));
}

void FileSystem::writeFlushedInPieces(const QString& path, const Pieces& pieces) {
  std::string bytes;
  pieces([&bytes](std::string_view piece) { bytes.append(piece); });
  writeFlushed(path, bytes);
}

void FileSystem::readInto(const QString& path, FileBytes& bytes) {
  const std::string text = read(path, kMaxReadBytes);
  bytes.memory.resize(text.size() + FileBytes::kRoom);
  std::copy(text.begin(), text.end(), bytes.memory.begin());
  std::fill(bytes.memory.begin() + static_cast<std::ptrdiff_t>(text.size()), bytes.memory.end(), '\0');
  bytes.size = text.size();
}

FileError::FileError(const QString& what, const QString& path, int code)
    : std::runtime_error((what + QStringLiteral(" ") + path + QStringLiteral(": ") +
                          QString::fromLocal8Bit(std::strerror(code)))
                             .toStdString()),
      path_(path),
      code_(code) {}

bool FileError::notFound() const { return code_ == ENOENT || code_ == ENOTDIR; }

FileSystem& FileSystem::real() {
  static RealFileSystem files;
  return files;
}

}  // namespace vamsu
