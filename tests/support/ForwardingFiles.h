#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/FileSystem.h"

namespace vamsu::testing {

// The machine's files, every operation passed on to `FileSystem::real()`
// (its locks and its reads into held bytes too): the base of a test's file
// system that watches or gates some operations and leaves the rest alone.
class ForwardingFiles : public FileSystem {
 public:
  std::optional<FileStatus> status(const QString& path) override { return real().status(path); }
  std::string read(const QString& path, std::int64_t limit) override { return real().read(path, limit); }
  void readInPieces(const QString& path, std::int64_t limit, const std::function<void(const ReadSome&)>& reader) override {
    real().readInPieces(path, limit, reader);
  }
  void readInto(const QString& path, FileBytes& bytes) override { real().readInto(path, bytes); }
  void writeFlushed(const QString& path, std::string_view bytes) override { real().writeFlushed(path, bytes); }
  void writeFlushedInPieces(const QString& path, const Pieces& pieces) override {
    real().writeFlushedInPieces(path, pieces);
  }
  void rename(const QString& from, const QString& to) override { real().rename(from, to); }
  void remove(const QString& path) override { real().remove(path); }
  void makeFolders(const QString& path) override { real().makeFolders(path); }
  std::vector<FolderEntry> list(const QString& folder) override { return real().list(folder); }
  void syncFolder(const QString& folder) override { real().syncFolder(folder); }
  std::shared_ptr<void> lockExclusive(const QString& path, const std::function<bool()>& giveUp = {}) override {
    return real().lockExclusive(path, giveUp);
  }
};

}  // namespace vamsu::testing
