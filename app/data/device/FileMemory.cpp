#include "app/data/device/FileMemory.h"

#include <QDateTime>
#include <QDir>

#include "app/data/study/StudyJson.h"
#include "app/data/study/StudyParse.h"
#include "platform/files/FileSystem.h"
#include "platform/json/JsonBuild.h"
#include "platform/paths/AppPaths.h"
#include "platform/json/Json.h"

namespace vamsu::app {

// The file as last read. Start-up asks for a few keys of it one by one, so
// the text is only checked and split by simdjson, once per change of the
// file, and a key's value is built when it is asked for; the whole object
// is built only for a write. What was just written is kept built.
struct FileMemory::Parsed {
  QString path;
  FileStatus stamp;
  bool damaged = false;
  simdjson::padded_string text;
  simdjson::dom::parser parser;
  std::optional<simdjson::dom::element> object;  // an object, in `parser`
  mutable std::mutex building;
  mutable std::optional<Json> all;

  std::optional<Json> value(std::string_view key) const {
    if (object) {
      // A key written twice reads as its last value, as the general library reads it.
      std::optional<simdjson::dom::element> found;
      for (const auto field : simdjson::dom::object(*object)) {
        if (field.key == key) found = field.value;
      }
      if (!found) return std::nullopt;
      return jsonbuild::fromElement(*found);
    }
    if (!all) return std::nullopt;
    const auto it = all->find(key);
    if (it == all->end()) return std::nullopt;
    return *it;
  }

  Json whole() const {
    const std::lock_guard guard(building);
    if (!all) all = object ? jsonbuild::fromElement(*object) : Json::object();
    return *all;
  }

  // Reads `bytes` as parseSmallJson does, with the study's depth limit:
  // such a file could never be written back.
  void parse(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    text = simdjson::padded_string(bytes.data(), bytes.size());
    simdjson::dom::element root;
    simdjson::error_code error = parser.allocate(text.size(), static_cast<std::size_t>(kMaxJsonDepth) + 1);
    if (!error) error = parser.parse(text).get(root);
    if (error == simdjson::NUMBER_ERROR) {
      // Whole numbers beyond 64 bits: the general library's reader, all at once.
      std::optional<Json> wide = jsonbuild::parseWide(bytes, kMaxJsonDepth);
      damaged = !wide || !wide->is_object();
      if (!damaged) all = std::move(*wide);
      return;
    }
    damaged = error || !root.is_object() || jsonbuild::nestsDeeperThan(bytes, kMaxJsonDepth);
    if (!damaged) object = root;
  }
};

FileMemory::FileMemory(std::function<QString()> folderOf)
    : FileMemory(std::move(folderOf), FileSystem::real()) {}

FileMemory::FileMemory(std::function<QString()> folderOf, FileSystem& files)
    : folderOf_(std::move(folderOf)), files_(files) {}

FileMemory::~FileMemory() = default;

QString FileMemory::filePath() const {
  return QDir(folderOf_()).filePath(QString::fromLatin1(kFileName));
}

std::shared_ptr<const FileMemory::Parsed> FileMemory::current() const {
  const QString path = filePath();
  std::optional<FileStatus> stamp;
  try {
    stamp = files_.status(path);
  } catch (const FileError&) {
    stamp = FileStatus{};  // there, but not to be looked at: read below, as damaged
  }
  std::lock_guard guard(mutex_);
  if (!stamp) {
    parsed_.reset();
    return nullptr;
  }
  if (parsed_ && parsed_->path == path && parsed_->stamp == *stamp && stamp->inode != 0) return parsed_;
  auto parsed = std::make_shared<Parsed>();
  parsed->path = path;
  parsed->stamp = *stamp;
  // A FIFO, a device, a folder or a file far beyond any settings is as
  // damaged as text that is not JSON or nests deeper than the writer
  // writes: such a file could never be written back, and every later
  // setting would be lost without a word.
  try {
    parsed->parse(files_.read(path, FileSystem::kMaxSettingsBytes));
  } catch (const FileError& e) {
    if (e.notFound()) {
      parsed_.reset();
      return nullptr;
    }
    parsed->damaged = true;
  }
  parsed_ = std::move(parsed);
  return parsed_;
}

Json FileMemory::readAll(bool* damaged) const {
  const auto parsed = current();
  if (damaged) *damaged = parsed && parsed->damaged;
  return parsed && !parsed->damaged ? parsed->whole() : Json::object();
}

std::optional<Json> FileMemory::read(const std::string& key) const {
  const auto parsed = current();
  if (!parsed || parsed->damaged) return std::nullopt;
  return parsed->value(key);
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
    const FileStatus written = files_.replace(target, text, FileSystem::processTemporary(target));
    // What was just written needs no parse to be read back.
    auto parsed = std::make_shared<Parsed>();
    parsed->path = target;
    parsed->stamp = written;
    parsed->all = std::move(all);
    std::lock_guard guard(mutex_);
    parsed_ = std::move(parsed);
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
