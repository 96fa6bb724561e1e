#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/json/Json.h"

namespace vamsu {

class FileSystem;

// One record of the user's private cloud records: a type ("Focus", "Volg",
// "Intik" …), its fields, and when it was last saved.
struct CloudRecord {
  std::string type;
  Json fields = Json::object();
  std::optional<std::int64_t> modifiedMillis;  // none when the store never said
};

// The record store could not be read (not: the record is missing).
class RecordStoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The user's private record store, shared by all of the user's devices.
// Records are found by name; a save replaces every field of the record.
class RecordStore {
 public:
  virtual ~RecordStore() = default;

  // None when no record of that name exists; throws RecordStoreError when
  // the store cannot be read.
  virtual std::optional<CloudRecord> load(const std::string& name) = 0;

  // Saves the record under its name, replacing all of its fields; answers
  // whether it was saved.
  virtual bool save(const std::string& name, const CloudRecord& record) = 0;

  // A record name is one plain name: no separators, no "." or "..".
  static bool validName(const std::string& name);
};

// The records as JSON files in one folder of the cloud folder, one file per
// record, each replaced atomically: {"recordType", "fields", "modified"}.
// A record file that cannot be read fails its loads and is kept aside, not
// written over, by the next save of its record.
class FolderRecordStore final : public RecordStore {
 public:
  explicit FolderRecordStore(QString folder);
  // Writes through `files`, which must outlive the store.
  FolderRecordStore(QString folder, FileSystem& files);

  std::optional<CloudRecord> load(const std::string& name) override;
  bool save(const std::string& name, const CloudRecord& record) override;

  QString fileOf(const std::string& name) const;

 private:
  // The file's object; none when the file is not there. Throws
  // RecordStoreError when it is there but cannot be read as a record.
  std::optional<Json> storedOf(const std::string& name) const;
  bool isFolder() const;
  // Whether the folder is one, or not there at all.
  bool folderOrNothing() const;

  QString folder_;
  FileSystem& files_;
};

}  // namespace vamsu
