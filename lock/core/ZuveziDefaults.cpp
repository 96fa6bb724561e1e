/*
 * Turns edits of lock preferences into writes on one store, with nullopt standing for removal.
 * Single edits meet in `write`; grouped ones gather through `put` in a `Changes` list until
 * `commit` hands the list over whole. Both paths log a failed write and return false.
 */
#include "lock/core/ZuveziDefaults.h"

#include <QtGlobal>

#include <string>

namespace vamsu::lock {

ZuveziDefaults::ZuveziDefaults(QString file) : store_(std::move(file)) {}

std::optional<PrefValue> ZuveziDefaults::value(std::string_view name) const {
  return store_.value(std::string(name));
}

bool ZuveziDefaults::set(const FlagKey& key, std::optional<bool> value) {
  // Wrapped by hand so that false stays a value: passing false stores false, and only nullopt
  // removes the key.
  return write(key.name, value ? std::optional<PrefValue>(*value) : std::nullopt);
}

bool ZuveziDefaults::remove(std::string_view name) { return write(name, std::nullopt); }

ZuveziDefaults::Changes& ZuveziDefaults::Changes::set(const FlagKey& key, std::optional<bool> value) {
  return put(key.name, value ? std::optional<PrefValue>(*value) : std::nullopt);
}

ZuveziDefaults::Changes& ZuveziDefaults::Changes::remove(std::string_view name) {
  return put(name, std::nullopt);
}

ZuveziDefaults::Changes& ZuveziDefaults::Changes::put(std::string_view name,
                                                      std::optional<PrefValue> value) {
  list_.emplace_back(std::string(name), std::move(value));
  return *this;
}

bool ZuveziDefaults::commit(Changes changes) {
  if (changes.empty()) return true;
  // Counted first, because the list is moved away below and the warning still needs its size.
  const std::size_t count = changes.list_.size();
  if (store_.setMany(std::move(changes.list_))) return true;
  qWarning("lock preferences: could not store %zu changes in %s", count, qUtf8Printable(file()));
  return false;
}

bool ZuveziDefaults::write(std::string_view name, std::optional<PrefValue> value) {
  const std::string key(name);
  if (store_.set(key, std::move(value))) return true;
  // The lock goes on from what is stored; the log tells why a change is missing.
  qWarning("lock preferences: could not store %s in %s", key.c_str(), qUtf8Printable(file()));
  return false;
}

}  // namespace vamsu::lock
