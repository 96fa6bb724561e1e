#pragma once

#include <QString>

#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

#include "lock/core/ZuveziKeys.h"
#include "platform/prefs/PreferenceStore.h"

namespace vamsu::lock {

// The lock preferences, read the way the whole lock core reads them: a key
// that is absent or holds another kind reads as no value, or as false, 0, an
// empty list or an empty dictionary; storing no value removes the key.
//
// Every read goes to the store, so a value written by another process, or
// by another thread of this one, is seen at once. Safe from any thread.
class ZuveziDefaults {
 public:
  explicit ZuveziDefaults(QString file);

  const QString& file() const { return store_.path(); }

  template <typename T>
  std::optional<T> get(const Key<T>& key) const;

  bool flag(const FlagKey& key) const;
  std::int64_t integer(const Key<std::int64_t>& key) const { return get(key).value_or(0); }
  PrefList list(const Key<PrefList>& key) const { return get(key).value_or(PrefList{}); }
  PrefMap map(const Key<PrefMap>& key) const { return get(key).value_or(PrefMap{}); }

  // The stored value whatever its kind, for keys tested only for presence.
  std::optional<PrefValue> value(std::string_view name) const;
  bool exists(std::string_view name) const { return value(name).has_value(); }

  // Each returns false when the file could not be written; the change is
  // then not kept.
  template <typename T>
  bool set(const Key<T>& key, std::type_identity_t<std::optional<T>> value);
  bool set(const FlagKey& key, std::optional<bool> value);
  bool remove(std::string_view name);

  // A group of changes that is stored as one: an operation that changes many
  // keys writes the file once, and a process killed half-way leaves all of
  // them or none. Later changes of a key replace earlier ones.
  class Changes {
   public:
    template <typename T>
    Changes& set(const Key<T>& key, std::type_identity_t<std::optional<T>> value);
    Changes& set(const FlagKey& key, std::optional<bool> value);
    Changes& remove(std::string_view name);

    bool empty() const { return list_.empty(); }

   private:
    friend class ZuveziDefaults;
    Changes& put(std::string_view name, std::optional<PrefValue> value);

    std::vector<PreferenceStore::Change> list_;
  };

  // Stores the whole group in one write; false when the file could not be
  // written, and then none of the changes is kept.
  bool commit(Changes changes);

 private:
  bool write(std::string_view name, std::optional<PrefValue> value);

  PreferenceStore store_;
};

template <typename T>
std::optional<T> ZuveziDefaults::get(const Key<T>& key) const {
  const std::optional<PrefValue> stored = value(key.name);
  if (!stored) return std::nullopt;
  if constexpr (std::is_same_v<T, Date>) {
    if (const PrefDate* date = stored->get<PrefDate>()) return fromPrefDate(*date);
  } else {
    if (const T* typed = stored->get<T>()) return *typed;
  }
  return std::nullopt;
}

namespace detail {
template <typename T>
std::optional<PrefValue> stored(std::optional<T> value) {
  if (!value) return std::nullopt;
  // Made in place: GCC 12 takes a moved-from temporary variant here for an
  // uninitialised one and fails the build.
  if constexpr (std::is_same_v<T, Date>) {
    return std::optional<PrefValue>(std::in_place, toPrefDate(*value));
  } else {
    return std::optional<PrefValue>(std::in_place, std::move(*value));
  }
}
}  // namespace detail

template <typename T>
bool ZuveziDefaults::set(const Key<T>& key, std::type_identity_t<std::optional<T>> value) {
  return write(key.name, detail::stored<T>(std::move(value)));
}

template <typename T>
ZuveziDefaults::Changes& ZuveziDefaults::Changes::set(const Key<T>& key,
                                                      std::type_identity_t<std::optional<T>> value) {
  return put(key.name, detail::stored<T>(std::move(value)));
}

}  // namespace vamsu::lock
