#include "lock/core/ZuveziDefaults.h"

#include <QtGlobal>

#include <string>

namespace vamsu::lock {

ZuveziDefaults::ZuveziDefaults(QString file) : store_(std::move(file)) {}

bool ZuveziDefaults::flag(const FlagKey& key) const {
  const std::optional<PrefValue> stored = value(key.name);
  if (stored) {
    if (const bool* b = stored->get<bool>()) return *b;
  }
  return key.whenAbsent;
}

std::optional<PrefValue> ZuveziDefaults::value(std::string_view name) const {
  return store_.value(std::string(name));
}

bool ZuveziDefaults::set(const FlagKey& key, std::optional<bool> value) {
  return write(key.name, value ? std::optional<PrefValue>(*value) : std::nullopt);
}

bool ZuveziDefaults::remove(std::string_view name) { return write(name, std::nullopt); }

bool ZuveziDefaults::write(std::string_view name, std::optional<PrefValue> value) {
  const std::string key(name);
  if (store_.set(key, std::move(value))) return true;
  // The lock goes on from what is stored; the log tells why a change is missing.
  qWarning("lock preferences: could not store %s in %s", key.c_str(), qUtf8Printable(file()));
  return false;
}

}  // namespace vamsu::lock
