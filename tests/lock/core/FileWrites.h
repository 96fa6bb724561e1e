#pragma once

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cstring>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>

namespace vamsu::lock::testing {

// Counts how often a file is replaced: every atomic write ends in a rename
// onto the file, which the kernel reports as the move of a name into the
// folder. The kernel merges an event into an identical one still unread, so
// the creations of the temporary files are watched too: they come between
// two renames and keep each one apart. The count is then exact, however fast
// the writes follow each other.
class FileWrites {
 public:
  explicit FileWrites(const QString& file)
      : name_(QFileInfo(file).fileName().toStdString()), fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0) {
      ::inotify_add_watch(fd_, QFile::encodeName(QFileInfo(file).absolutePath()).constData(),
                          IN_MOVED_TO | IN_CREATE);
    }
  }
  FileWrites(const FileWrites&) = delete;
  FileWrites& operator=(const FileWrites&) = delete;
  ~FileWrites() {
    if (fd_ >= 0) ::close(fd_);
  }

  bool watching() const { return fd_ >= 0; }

  // Replacements since the last call.
  int take() {
    int count = 0;
    alignas(inotify_event) char buffer[8192];
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n <= 0) break;
      for (const char* p = buffer; p < buffer + n;) {
        inotify_event event;
        std::memcpy(&event, p, sizeof event);
        const char* name = p + sizeof(inotify_event);
        if ((event.mask & IN_MOVED_TO) && event.len > 0 && name_ == name) ++count;
        p += sizeof(inotify_event) + event.len;
      }
    }
    return count;
  }

 private:
  std::string name_;
  int fd_;
};

}  // namespace vamsu::lock::testing
