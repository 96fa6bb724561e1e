#pragma once

#include <QString>

#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "lock/core/ZuveziKeys.h"
#include "platform/prefs/PreferenceStore.h"

namespace vamsu::lock {

namespace detail {

// A stored value as the kind a key holds; another kind reads as none.
template <typename T>
std::optional<T> typed(const PrefValue* stored) {
  if (!stored) return std::nullopt;
  if constexpr (std::is_same_v<T, Date>) {
    if (const PrefDate* date = stored->get<PrefDate>()) return fromPrefDate(*date);
  } else {
    if (const T* value = stored->get<T>()) return *value;
  }
  return std::nullopt;
}

}  // namespace detail

// The reads of the lock preferences, the same over the store and over one
// snapshot of it: a key that is absent or holds another kind reads as no
// value, or as false, 0, an empty list or an empty dictionary. `Source`
// provides look(name, f), which hands f the stored value or null.
template <typename Source>
class KeyReads {
 public:
  template <typename T>
  std::optional<T> get(const Key<T>& key) const {
    return source().look(key.name, [](const PrefValue* stored) { return detail::typed<T>(stored); });
  }
  bool flag(const FlagKey& key) const {
    return source().look(key.name, [&key](const PrefValue* stored) {
      const bool* b = stored ? stored->get<bool>() : nullptr;
      return b ? *b : key.whenAbsent;
    });
  }
  std::int64_t integer(const Key<std::int64_t>& key) const { return get(key).value_or(0); }
  PrefList list(const Key<PrefList>& key) const { return get(key).value_or(PrefList{}); }
  PrefMap map(const Key<PrefMap>& key) const { return get(key).value_or(PrefMap{}); }
  // Whether the key holds anything, whatever its kind.
  bool exists(std::string_view name) const {
    return source().look(name, [](const PrefValue* stored) { return stored != nullptr; });
  }

 private:
  const Source& source() const { return static_cast<const Source&>(*this); }
};

// The lock preferences, read the way the whole lock core reads them (see
// `KeyReads`); storing no value removes the key.
//
// Every read goes to the store, so a value written by another process, or
// by another thread of this one, is seen at once. Safe from any thread.
class ZuveziDefaults : public KeyReads<ZuveziDefaults> {
 public:
  explicit ZuveziDefaults(QString file);

  const QString& file() const { return store_.path(); }

  // The stored value whatever its kind, for keys tested only for presence.
  std::optional<PrefValue> value(std::string_view name) const;

  template <typename F>
  auto look(std::string_view name, F&& f) const {
    const std::optional<PrefValue> stored = value(name);
    return f(stored ? &*stored : nullptr);
  }

  // Every key as one reading of the file. An operation that reads many keys
  // reads them from one snapshot: one look at the file instead of one per
  // key, and all of them from the same version of it.
  class Snapshot : public KeyReads<Snapshot> {
   public:
    explicit Snapshot(PrefMap values) : values_(std::move(values)) {}

    template <typename F>
    auto look(std::string_view name, F&& f) const {
      const auto it = values_.find(std::string(name));
      return f(it == values_.end() ? nullptr : &it->second);
    }
    std::optional<PrefValue> value(std::string_view name) const {
      return look(name, [](const PrefValue* stored) {
        return stored ? std::optional<PrefValue>(*stored) : std::nullopt;
      });
    }

   private:
    PrefMap values_;
  };
  Snapshot snapshot() const { return Snapshot(store_.values()); }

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
