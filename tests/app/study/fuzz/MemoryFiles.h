#pragma once

#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/FileSystem.h"

namespace vamsu::fuzz {

// Files in memory: what is written is read back, nothing reaches the disk,
// so that twenty thousand writes take no flushes. A file read a piece at a
// time comes in pieces of at most `piece` bytes (0: whole), so that a
// reader meets a piece's end anywhere in a short text.
class MemoryFiles final : public FileSystem {
 public:
  std::map<QString, std::string> files;
  std::set<QString> folders{QStringLiteral("/")};
  std::size_t piece = 0;

  std::optional<FileStatus> status(const QString& path) override {
    if (folders.count(path)) return FileStatus{FileKind::Folder, 0, 0, 1};
    const auto it = files.find(path);
    if (it == files.end()) return std::nullopt;
    const auto known = versions_.find(path);
    const std::int64_t version = known == versions_.end() ? 1 : known->second;
    return FileStatus{FileKind::File, version, static_cast<std::int64_t>(it->second.size()),
                      static_cast<std::uint64_t>(version)};
  }
  std::string read(const QString& path, std::int64_t limit) override {
    if (folders.count(path)) throw FileError(QStringLiteral("Cannot read a folder"), path, EISDIR);
    const auto it = files.find(path);
    if (it == files.end()) throw FileError(QStringLiteral("Cannot open"), path, ENOENT);
    if (static_cast<std::int64_t>(it->second.size()) > limit) {
      throw FileError(QStringLiteral("Cannot read a file this large"), path, EFBIG);
    }
    return it->second;
  }
  void readInPieces(const QString& path, std::int64_t limit, const std::function<void(const ReadSome&)>& reader) override {
    const std::string bytes = read(path, limit);
    const ReadSome whole = readingOf(bytes);
    reader([&](char* into, std::size_t room) { return whole(into, piece == 0 ? room : std::min(room, piece)); });
  }
  void writeFlushed(const QString& path, std::string_view bytes) override {
    if (!folders.count(parentOf(path))) throw FileError(QStringLiteral("Cannot create"), path, ENOENT);
    files[path] = std::string(bytes);
    versions_[path] = ++written_;
  }
  void rename(const QString& from, const QString& to) override {
    const auto it = files.find(from);
    if (it == files.end()) throw FileError(QStringLiteral("Cannot rename"), from, ENOENT);
    files[to] = std::move(it->second);
    files.erase(from);
    versions_[to] = versions_[from];
  }
  void remove(const QString& path) override {
    if (files.erase(path) == 0) throw FileError(QStringLiteral("Cannot remove"), path, ENOENT);
  }
  void makeFolders(const QString& path) override {
    for (QString at = path; at.size() > 1; at = parentOf(at)) folders.insert(at);
  }
  std::vector<FolderEntry> list(const QString& folder) override {
    std::vector<FolderEntry> entries;
    for (const auto& [path, bytes] : files) {
      if (parentOf(path) == folder) entries.push_back({path.mid(folder.size() + 1), FileKind::File});
    }
    return entries;
  }
  void syncFolder(const QString&) override {}

 private:
  static QString parentOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
  }
  // A file's stamp changes with every write of it, as its inode and time
  // would; a file put in place by the check itself starts at 1.
  std::map<QString, std::int64_t> versions_;
  std::int64_t written_ = 1;
};

}  // namespace vamsu::fuzz
