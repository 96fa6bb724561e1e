#pragma once

#include <QString>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/json/Json.h"
#include "platform/prefs/PrefValue.h"

namespace vamsu {

class FileSystem;

// A typed key-value store in one JSON file: the executable's standard
// preferences and the lock's app-group preferences each have one.
//
// Every change is written through at once, atomically, under a lock file, so
// that two processes sharing the file each add to what the other wrote. A
// read picks up a change another process made since the last read. Safe to
// use from several threads. A value this store cannot read as one of its
// kinds (written by a newer version, or by hand) is kept in the file as it
// stands: a write changes only its own key.
class PreferenceStore {
 public:
  explicit PreferenceStore(QString path);
  // Writes through `files`, which must outlive the store.
  PreferenceStore(QString path, FileSystem& files);

  const QString& path() const { return path_; }

  std::optional<PrefValue> value(const std::string& key) const;

  // Typed reads: an absent key, or one holding another kind, gives nothing.
  std::optional<bool> boolValue(const std::string& key) const;
  std::optional<std::int64_t> intValue(const std::string& key) const;
  std::optional<double> doubleValue(const std::string& key) const;
  std::optional<std::string> stringValue(const std::string& key) const;
  std::optional<PrefDate> dateValue(const std::string& key) const;
  std::optional<QByteArray> bytesValue(const std::string& key) const;
  std::optional<PrefList> listValue(const std::string& key) const;
  std::optional<PrefMap> mapValue(const std::string& key) const;

  // Stores a value; no value removes the key. A floating number that is not
  // finite cannot be kept in the file and removes the key as well. Returns
  // false when the file could not be written, or would grow past the
  // settings limit (FileSystem::kMaxSettingsBytes) that its reader keeps:
  // the change is then not kept and the file stays as it was.
  bool set(const std::string& key, std::optional<PrefValue> value);
  bool remove(const std::string& key) { return set(key, std::nullopt); }

  std::vector<std::string> keys() const;

  // Every value, from one reading of the file: a reader that needs many
  // keys pays for one look at the file and sees them all from one version.
  PrefMap values() const;

  // Stores several values as one change of the file: one reread, every change
  // in order, one atomic write under the lock file. A reader, or the file
  // after a crash, holds either none or all of them. No value removes its
  // key; a floating number that is not finite removes it too. Returns false
  // when the file could not be written: then none of the changes is kept.
  using Change = std::pair<std::string, std::optional<PrefValue>>;
  bool setMany(std::vector<Change> changes);

 private:
  struct Stamp {
    bool exists = false;
    long long inode = 0, size = 0, mtimeNs = 0;
    bool operator==(const Stamp&) const = default;
  };

  Stamp stampOnDisk() const;
  void refreshLocked() const;  // rereads the file when another writer changed it

  QString path_;
  FileSystem& files_;
  mutable std::mutex mutex_;
  mutable PrefMap values_;
  mutable Json stored_ = Json::object();  // the file's object as read, unknown values and all
  mutable Stamp stamp_;
  mutable bool loadedOnce_ = false;
  mutable bool unreadable_ = false;  // the file exists but is not ours to parse
};

}  // namespace vamsu
