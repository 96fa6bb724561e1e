#pragma once

#include <QString>

#include <cerrno>
#include <functional>
#include <string>
#include <string_view>

#include "platform/files/FileSystem.h"

namespace vamsu::testing {

// The machine's files, except that any operation can be made to fail: the
// test says which (by the operation's name and the path) and the operation
// throws as the system would, before touching anything. What is written is
// shown to `wrote` (when set) before it goes to the file, a piece at a time
// as it comes.
class FailingFileSystem final : public FileSystem {
 public:
  // Operation names: "status", "read", "write", "rename", "remove",
  // "makeFolders", "list".
  std::function<bool(const std::string& operation, const QString& path)> failWhen;
  int errorCode = EIO;
  std::function<void(const QString& path, std::string_view bytes)> wrote;

  std::optional<FileStatus> status(const QString& path) override {
    check("status", path);
    return real().status(path);
  }
  std::string read(const QString& path, std::int64_t limit) override {
    check("read", path);
    return real().read(path, limit);
  }
  void readInPieces(const QString& path, std::int64_t limit, const std::function<void(const ReadSome&)>& reader) override {
    check("read", path);
    real().readInPieces(path, limit, reader);
  }
  void writeFlushed(const QString& path, std::string_view bytes) override {
    check("write", path);
    if (wrote) wrote(path, bytes);
    real().writeFlushed(path, bytes);
  }
  void writeFlushedInPieces(const QString& path, const Pieces& pieces) override {
    check("write", path);
    real().writeFlushedInPieces(path, [&](const PutPiece& put) {
      pieces([&](std::string_view bytes) {
        if (wrote) wrote(path, bytes);
        put(bytes);
      });
    });
  }
  void rename(const QString& from, const QString& to) override {
    check("rename", from);
    real().rename(from, to);
  }
  void remove(const QString& path) override {
    check("remove", path);
    real().remove(path);
  }
  void makeFolders(const QString& path) override {
    check("makeFolders", path);
    real().makeFolders(path);
  }
  std::vector<FolderEntry> list(const QString& folder) override {
    check("list", folder);
    return real().list(folder);
  }
  void syncFolder(const QString& folder) override { real().syncFolder(folder); }

 private:
  void check(const std::string& operation, const QString& path) const {
    if (failWhen && failWhen(operation, path)) {
      throw FileError(QString::fromStdString(operation) + QStringLiteral(" (made to fail)"), path,
                      errorCode);
    }
  }
};

}  // namespace vamsu::testing
