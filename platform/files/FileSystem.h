#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/FileBytes.h"

namespace vamsu {

// A failed file operation: what was tried, on which path, and the system's
// error number (ENOENT for a missing file or folder).
class FileError : public std::runtime_error {
 public:
  FileError(const QString& what, const QString& path, int code);

  const QString& path() const { return path_; }
  int code() const { return code_; }
  bool notFound() const;

 private:
  QString path_;
  int code_;
};

enum class FileKind { File, Folder, Link, Other };

struct FileStatus {
  FileKind kind = FileKind::Other;
  std::int64_t modifiedMicros = 0;  // since 1970
  std::int64_t size = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileStatus&) const = default;
};

struct FolderEntry {
  QString name;
  FileKind kind = FileKind::Other;  // of the entry itself, links not followed
};

// The file operations the study storage needs, behind one narrow interface
// so that tests can make any of them fail. Every operation either succeeds
// or throws `FileError`.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Follows links; none when nothing is there.
  virtual std::optional<FileStatus> status(const QString& path) = 0;
  // The one reader of files the app did not just write: a regular file of
  // at most `limit` bytes (one of the limits below, by the file's kind).
  // Anything else is refused without waiting and without reading it: a FIFO
  // (which would hold the open), a device (/dev/zero never ends), a socket,
  // a folder (EISDIR), a larger file (EFBIG).
  virtual std::string read(const QString& path, std::int64_t limit) = 0;
  // Fills `into` with the next bytes of a file being read, at most `room`
  // of them, and answers how many: 0 at its end.
  using ReadSome = std::function<std::size_t(char* into, std::size_t room)>;
  // Bytes held whole, read through `ReadSome`.
  static ReadSome readingOf(std::string_view bytes);
  // The same file for a reader that takes it a piece at a time, so that a
  // long file is never held whole: after the same checks, `reader` reads
  // it through `ReadSome` for as long as it wants to. Without an override
  // of its own, a file system reads the file whole and hands that out.
  virtual void readInPieces(const QString& path, std::int64_t limit, const std::function<void(const ReadSome&)>& reader);
  // The same into `bytes`, whose memory is used again where it is large
  // enough: a long study read again need not touch fresh pages. At most
  // kMaxReadBytes.
  virtual void readInto(const QString& path, FileBytes& bytes);
  // The limits by kind: far beyond what the app itself writes, far below
  // what would exhaust the memory of the machine. The study file;
  static constexpr std::int64_t kMaxReadBytes = std::int64_t{1} << 30;
  // a settings file (the preferences, the device settings);
  static constexpr std::int64_t kMaxSettingsBytes = std::int64_t{8} << 20;
  // a cloud record or the study's source record.
  static constexpr std::int64_t kMaxRecordBytes = std::int64_t{4} << 20;
  // Creates or truncates the file (readable by its owner only), writes
  // every byte and flushes it to disk. The folder must exist (ENOENT
  // otherwise); a link in the file's place is not followed (ELOOP).
  virtual void writeFlushed(const QString& path, std::string_view bytes) = 0;
  // Takes the next piece of a file's bytes.
  using PutPiece = std::function<void(std::string_view)>;
  // A file's bytes made a piece at a time: handed to `put` in their order.
  using Pieces = std::function<void(const PutPiece& put)>;
  // The same for bytes made a piece at a time, so that a long file is never
  // held whole. A throw of `pieces` passes on, the file left as far as it
  // came. Without an override of its own, a file system gathers the pieces
  // and writes them as one.
  virtual void writeFlushedInPieces(const QString& path, const Pieces& pieces);
  // Replaces `to` in one step.
  virtual void rename(const QString& from, const QString& to) = 0;
  // Removes a file; a missing file is an error (ENOENT).
  virtual void remove(const QString& path) = 0;
  // Creates the folder with its parents, each made open to its owner only;
  // an existing folder is fine and keeps its permissions.
  virtual void makeFolders(const QString& path) = 0;
  // The entries of a folder, not going into sub-folders.
  virtual std::vector<FolderEntry> list(const QString& folder) = 0;
  // Flushes a folder's entries (a rename in it) to disk; best effort.
  virtual void syncFolder(const QString& folder) = 0;
  // Takes the exclusive advisory lock on the file at `path` (created when
  // missing) and holds it while the answer lives. The system releases it
  // when the process ends, however it ends. While another process holds
  // it, this waits, asking `giveUp` every few milliseconds (without one, it
  // waits for as long as that takes); once `giveUp` answers true, the lock
  // is not taken and EWOULDBLOCK is thrown. The other process may be
  // stopped while it holds the lock: whatever must never wait on another
  // process (a tidy-up, quitting) gives up. Files without processes beside
  // them have nothing to lock: none.
  virtual std::shared_ptr<void> lockExclusive(const QString& path, const std::function<bool()>& giveUp = {});
  // The lock only when no other process holds it; answers at once.
  std::shared_ptr<void> tryLockExclusive(const QString& path) {
    return lockExclusive(path, [] { return true; });
  }

  // The one atomic write of the project, made of the operations above so
  // that a test can fail any step of it. Replaces the file at `path` with
  // `bytes` so that a reader, or the file after a crash at any moment, holds
  // either the old or the new bytes, never a mix: the bytes go, flushed, to
  // `temporary` beside the file, `beforeRename` (when given) runs, the
  // temporary is renamed over the file, and the rename is flushed too. A
  // missing folder is created (with its parents) and the write tried again.
  // On failure, a throw of `beforeRename` included, the old file is
  // untouched, the temporary file is removed when it is there (a failure of
  // that is ignored) and the failure is thrown on. Answers the status of the
  // written file, taken before the rename.
  FileStatus replace(const QString& path, std::string_view bytes, const QString& temporary,
                     const std::function<void()>& beforeRename = {});
  // The same through `uniqueTemporary`.
  FileStatus replace(const QString& path, std::string_view bytes);
  // The same for bytes made a piece at a time (`writeFlushedInPieces`).
  FileStatus replaceInPieces(const QString& path, const Pieces& pieces, const QString& temporary,
                             const std::function<void()>& beforeRename = {});

  // "{path}.{pid}-{n}.tmp", where n counts the writes of the process: no
  // other write, in this process or another, uses it at the same time.
  static QString uniqueTemporary(const QString& path);
  // "{path}.{pid}.tmp", for files written one at a time in the process.
  static QString processTemporary(const QString& path);
  // Whether `name` is one of the two temporaries above of the file named
  // `fileName` (both names without their folder).
  static bool isTemporaryOf(const QString& name, const QString& fileName);
  // Removes the temporaries beside the file at `path` that a writer left
  // when it died mid-write; answers how many. Only safe while holding the
  // lock that every writer of the file holds from before it makes its
  // temporary until the rename: then no temporary belongs to a live writer.
  // Failures are ignored: a temporary that stays is only waste.
  int removeLeftTemporaries(const QString& path);

  // The machine's own files.
  static FileSystem& real();
};

}  // namespace vamsu
