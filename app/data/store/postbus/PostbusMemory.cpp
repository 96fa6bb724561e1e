/*
 * Keeps small text values in the device settings. The text readers go through readOf, which turns
 * an exception into no value, and the two remember methods through writeTo, which drops one.
 * deviceId reads the same way but writes to the settings itself, since its answer waits for the
 * completion callback.
 */
#include "app/data/store/postbus/PostbusMemory.h"

#include <QByteArray>
#include <QRandomGenerator>

#include "app/data/device/FileMemory.h"
#include "platform/json/Json.h"

namespace vamsu::app {
namespace {

std::optional<Json> readOf(const FileMemory& memory, const std::string& key) {
  try {
    return memory.read(key);
  } catch (...) {
    return std::nullopt;
  }
}

void writeTo(FileMemory& memory, const std::string& key, std::optional<Json> value) {
  try {
    memory.write(key, std::move(value));
  } catch (...) {
    // The next change writes again.
  }
}

}  // namespace

Future<std::string> PostbusMemory::deviceId() {
  if (deviceId_) return Future<std::string>::ready(*deviceId_);
  const std::optional<std::string> stored = text("toestel");
  if (stored && !stored->empty()) {
    deviceId_ = stored;
    return Future<std::string>::ready(*deviceId_);
  }
  // Four 32-bit words are 16 bytes, so the hexadecimal text has 32 digits.
  quint32 words[4];
  QRandomGenerator::system()->fillRange(words);
  const QByteArray bytes(reinterpret_cast<const char*>(words), sizeof words);
  // The id is kept in the member before the write completes, so a second call in the meantime
  // answers with this id instead of drawing another.
  deviceId_ = bytes.toHex().toStdString();
  Future<std::string> written;
  memory_.write("toestel", Json(*deviceId_), [written, id = *deviceId_] { written.complete(id); });
  return written;
}

std::optional<std::string> PostbusMemory::text(const std::string& key) const {
  const std::optional<Json> stored = readOf(memory_, key);
  if (!stored || !stored->is_string()) return std::nullopt;
  return stored->get<std::string>();
}

std::map<std::string, std::string> PostbusMemory::texts(const std::string& key) const {
  std::map<std::string, std::string> entries;
  const std::optional<Json> stored = readOf(memory_, key);
  if (!stored || !stored->is_object()) return entries;
  for (const auto& [name, value] : stored->items()) {
    // An entry of another type is skipped alone; the texts beside it are still returned.
    if (value.is_string()) entries[name] = value.get<std::string>();
  }
  return entries;
}

void PostbusMemory::rememberText(const std::string& key, const std::optional<std::string>& value) {
  writeTo(memory_, key, value ? std::optional<Json>(Json(*value)) : std::nullopt);
}

void PostbusMemory::rememberTexts(const std::string& key, const std::map<std::string, std::string>& entries) {
  // An empty map is stored as no key at all, which texts() reads back as an empty map.
  if (entries.empty()) {
    writeTo(memory_, key, std::nullopt);
    return;
  }
  Json object = Json::object();
  for (const auto& [name, value] : entries) object[name] = value;
  writeTo(memory_, key, std::move(object));
}

}  // namespace vamsu::app
