#include "platform/records/RecordStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/files/AtomicFile.h"

namespace vamsu {

bool RecordStore::validName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (const char c : name) {
    if (c == '/' || c == '\\' || c == '\0') return false;
  }
  return true;
}

FolderRecordStore::FolderRecordStore(QString folder) : folder_(std::move(folder)) {}

QString FolderRecordStore::fileOf(const std::string& name) const {
  return folder_ + QLatin1Char('/') + QString::fromStdString(name) + QStringLiteral(".json");
}

std::optional<CloudRecord> FolderRecordStore::load(const std::string& name) {
  if (!validName(name)) return std::nullopt;
  QFile file(fileOf(name));
  if (!file.exists()) {
    // A store whose folder is there but unreadable, or is not a folder, is a
    // failure; a folder that was never made just holds no records.
    const QFileInfo folder(folder_);
    if (folder.exists() && !folder.isDir()) {
      throw RecordStoreError("The record folder is not a folder: " + folder_.toStdString());
    }
    return std::nullopt;
  }
  if (!file.open(QIODevice::ReadOnly)) {
    throw RecordStoreError("Cannot read the record " + name + ": " +
                           file.errorString().toStdString());
  }
  const Json stored = Json::parse(file.readAll().toStdString(), nullptr, false);
  if (!stored.is_object()) throw RecordStoreError("The record " + name + " is damaged");
  CloudRecord record;
  if (auto t = stored.find("recordType"); t != stored.end() && t->is_string()) {
    record.type = t->get<std::string>();
  }
  if (auto f = stored.find("fields"); f != stored.end() && f->is_object()) record.fields = *f;
  if (auto m = stored.find("modified"); m != stored.end() && m->is_number()) {
    record.modifiedMillis = m->get<std::int64_t>();
  }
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
  return writeFileAtomically(fileOf(name), QByteArray::fromStdString(text));
}

}  // namespace vamsu
