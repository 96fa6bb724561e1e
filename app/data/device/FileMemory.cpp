#include "app/data/device/FileMemory.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include "app/data/study/StudyJson.h"
#include "platform/files/FileSystem.h"
#include "platform/json/SmallJson.h"
#include "platform/paths/AppPaths.h"
#include "platform/json/Json.h"

namespace vamsu::app {

FileMemory::FileMemory(std::function<QString()> folderOf)
    : FileMemory(std::move(folderOf), FileSystem::real()) {}

FileMemory::FileMemory(std::function<QString()> folderOf, FileSystem& files)
    : folderOf_(std::move(folderOf)), files_(files) {}

QString FileMemory::filePath() const {
  return QDir(folderOf_()).filePath(QString::fromLatin1(kFileName));
}

Json FileMemory::readAll(bool* damaged) const {
  if (damaged) *damaged = false;
  QFile file(filePath());
  if (!file.exists()) return Json::object();
  if (!file.open(QIODevice::ReadOnly)) {
    if (damaged) *damaged = true;
    return Json::object();
  }
  // Nesting too deep to walk safely counts as damage like any other.
  std::optional<Json> root = parseSmallJson(file.readAll().toStdString());
  if (!root || !root->is_object()) {
    if (damaged) *damaged = true;
    return Json::object();
  }
  return std::move(*root);
}

std::optional<Json> FileMemory::read(const std::string& key) const {
  const Json all = readAll(nullptr);
  auto it = all.find(key);
  if (it == all.end()) return std::nullopt;
  return *it;
}

void FileMemory::write(const std::string& key, std::optional<Json> value,
                       std::function<void()> done) {
  // Every write finishes before the next call can start (all callers are on
  // the UI thread), so writes are sequential in call order by construction.
  bool damaged = false;
  Json all = readAll(&damaged);
  if (value) {
    all[key] = std::move(*value);
  } else {
    all.erase(key);
  }

  // Numbers and texts are written as the study file writes them; a value
  // with no JSON text (a text that is not UTF-8) ends the write, and the
  // file keeps what it held.
  std::string text;
  try {
    text = encodeJson(all);
  } catch (const JsonWriteError&) {
    if (done) done();
    return;
  }

  const QString target = filePath();
  if (damaged) {
    // A file we cannot read may still hold settings a person can recover:
    // keep it beside the new one instead of writing over it.
    const QString kept = QDir(folderOf_()).filePath(
        QStringLiteral("apparaat-onleesbaar-%1.json")
            .arg(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"))));
    try {
      files_.rename(target, kept);
    } catch (const std::exception&) {
      // Without a safe place for it, the damaged file stays as it is.
      if (done) done();
      return;
    }
  }
  try {
    files_.replace(target, text, FileSystem::processTemporary(target));
  } catch (const std::exception&) {
    // Never reported: the file keeps what it held.
  }
  if (done) done();
}

FileMemory& deviceMemory() {
  static FileMemory memory([] { return AppPaths::dataFolder(); });
  return memory;
}

}  // namespace vamsu::app
