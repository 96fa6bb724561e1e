#include "platform/records/RecordStore.h"

#include <QDateTime>

#include "platform/files/FileSystem.h"
#include "platform/json/JsonMillis.h"
#include "platform/json/SmallJson.h"

namespace vamsu {

bool RecordStore::validName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (const char c : name) {
    if (c == '/' || c == '\\' || c == '\0') return false;
  }
  return true;
}

FolderRecordStore::FolderRecordStore(QString folder)
    : FolderRecordStore(std::move(folder), FileSystem::real()) {}

FolderRecordStore::FolderRecordStore(QString folder, FileSystem& files)
    : folder_(std::move(folder)), files_(files) {}

QString FolderRecordStore::fileOf(const std::string& name) const {
  return folder_ + QLatin1Char('/') + QString::fromStdString(name) + QStringLiteral(".json");
}

bool FolderRecordStore::isFolder() const {
  try {
    const auto status = files_.status(folder_);
    return status && status->kind == FileKind::Folder;
  } catch (const FileError&) {
    return false;
  }
}

bool FolderRecordStore::folderOrNothing() const {
  try {
    const auto status = files_.status(folder_);
    return !status || status->kind == FileKind::Folder;
  } catch (const FileError&) {
    return false;
  }
}

std::optional<Json> FolderRecordStore::storedOf(const std::string& name) const {
  // Records come from other machines: a FIFO, a device or a folder in a
  // record's place, a file far beyond any record, or nesting too deep to
  // walk safely is damage, never a wait or a flood.
  std::string text;
  try {
    text = files_.read(fileOf(name), FileSystem::kMaxRecordBytes);
  } catch (const FileError& e) {
    if (!e.notFound()) throw RecordStoreError("Cannot read the record " + name + ": " + e.what());
    // A store whose folder is there but unreadable, or is not a folder, is a
    // failure; a folder that was never made just holds no records.
    if (!folderOrNothing()) throw RecordStoreError("The record folder is not a folder: " + folder_.toStdString());
    return std::nullopt;
  }
  std::optional<Json> stored = parseSmallJson(text);
  if (!stored || !stored->is_object()) throw RecordStoreError("The record " + name + " is damaged");
  return stored;
}

std::optional<CloudRecord> FolderRecordStore::load(const std::string& name) {
  if (!validName(name)) return std::nullopt;
  const std::optional<Json> stored = storedOf(name);
  if (!stored) return std::nullopt;
  CloudRecord record;
  if (auto t = stored->find("recordType"); t != stored->end() && t->is_string()) {
    record.type = t->get<std::string>();
  }
  if (auto f = stored->find("fields"); f != stored->end() && f->is_object()) record.fields = *f;
  // Read as every other moment: rounded, and none when out of range.
  if (auto m = stored->find("modified"); m != stored->end()) record.modifiedMillis = roundedMillis(*m);
  return record;
}

bool FolderRecordStore::save(const std::string& name, const CloudRecord& record) {
  if (!validName(name)) return false;
  Json stored = Json::object();
  stored["recordType"] = record.type;
  stored["fields"] = record.fields.is_object() ? record.fields : Json::object();
  if (record.modifiedMillis) stored["modified"] = *record.modifiedMillis;
  std::string text;
  try {
    text = stored.dump();
  } catch (const Json::exception&) {
    return false;
  }
  const QString file = fileOf(name);
  try {
    storedOf(name);
  } catch (const RecordStoreError&) {
    // A record file that cannot be read may still hold what a person can
    // recover: keep it beside the new one instead of writing over it.
    if (!isFolder()) return false;
    const QString aside = file + QStringLiteral(".onleesbaar-") +
                          QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
    try {
      files_.rename(file, aside);
    } catch (const FileError&) {
      return false;
    }
  }
  try {
    files_.replace(file, text);
    return true;
  } catch (const FileError&) {
    return false;
  }
}

}  // namespace vamsu
