#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/json/JsonFwd.h"

namespace vamsu {
class FileSystem;
}  // namespace vamsu

namespace vamsu::app {

// The device settings: one small JSON object in "apparaat.json", never
// synchronised. Writes run one at a time, in call order, each rewriting the
// whole file from what the last one left, through a temporary file and a
// rename; nothing is ever reported to the user. The file is parsed once per
// change of it: start-up reads many keys, one by one.
class FileMemory {
 public:
  // `folderOf` names the folder; it is asked before every file access.
  explicit FileMemory(std::function<QString()> folderOf);
  FileMemory(std::function<QString()> folderOf, FileSystem& files);
  ~FileMemory();

  static constexpr const char* kFileName = "apparaat.json";

  // The value of a key; none when the key, the file or a readable object is
  // missing.
  std::optional<Json> read(const std::string& key) const;

  // Sets a key (a new key goes at the end, an existing one keeps its place);
  // no value removes it. `done` is called when the write has finished.
  void write(const std::string& key, std::optional<Json> value,
             std::function<void()> done = nullptr);

  QString filePath() const;

 private:
  struct Parsed;

  // The whole object; empty when the file is missing or not an object.
  // `damaged` tells whether a file exists that could not be read as one.
  Json readAll(bool* damaged) const;
  // The file as last parsed, parsed again when it changed since; none while
  // there is no file.
  std::shared_ptr<const Parsed> current() const;

  std::function<QString()> folderOf_;
  FileSystem& files_;
  mutable std::mutex mutex_;
  mutable std::shared_ptr<const Parsed> parsed_;
};

// This device's settings: in VAMSU_DATA when set and not empty, else in
// Application Support. Opens no file.
FileMemory& deviceMemory();

}  // namespace vamsu::app
