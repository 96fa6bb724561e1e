#include "platform/prefs/PreferenceStore.h"

#include <QDateTime>
#include <QFile>
#include <QLockFile>

#include <cmath>
#include <sys/stat.h>

#include "platform/files/AtomicFile.h"

namespace vamsu {

PreferenceStore::PreferenceStore(QString path) : path_(std::move(path)) {}

PreferenceStore::Stamp PreferenceStore::stampOnDisk() const {
  struct stat st {};
  if (::stat(QFile::encodeName(path_).constData(), &st) != 0) return {};
  return Stamp{true, static_cast<long long>(st.st_ino), static_cast<long long>(st.st_size),
               static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

void PreferenceStore::refreshLocked() const {
  const Stamp now = stampOnDisk();
  if (loadedOnce_ && now == stamp_) return;
  loadedOnce_ = true;
  stamp_ = now;
  values_.clear();
  unreadable_ = false;
  if (!now.exists) return;

  QFile file(path_);
  if (!file.open(QIODevice::ReadOnly)) {
    unreadable_ = true;
    return;
  }
  const Json root = Json::parse(file.readAll().toStdString(), nullptr, /*allow_exceptions=*/false);
  if (!root.is_object()) {
    unreadable_ = true;
    return;
  }
  for (const auto& [key, item] : root.items()) {
    if (auto v = PrefValue::fromJson(item)) values_.emplace(key, std::move(*v));
  }
}

std::optional<PrefValue> PreferenceStore::value(const std::string& key) const {
  std::lock_guard guard(mutex_);
  refreshLocked();
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

namespace {
template <typename T>
std::optional<T> typed(const std::optional<PrefValue>& v) {
  if (!v) return std::nullopt;
  if (const T* p = v->get<T>()) return *p;
  return std::nullopt;
}
}  // namespace

std::optional<bool> PreferenceStore::boolValue(const std::string& key) const {
  return typed<bool>(value(key));
}
std::optional<std::int64_t> PreferenceStore::intValue(const std::string& key) const {
  return typed<std::int64_t>(value(key));
}
std::optional<double> PreferenceStore::doubleValue(const std::string& key) const {
  return typed<double>(value(key));
}
std::optional<std::string> PreferenceStore::stringValue(const std::string& key) const {
  return typed<std::string>(value(key));
}
std::optional<PrefDate> PreferenceStore::dateValue(const std::string& key) const {
  return typed<PrefDate>(value(key));
}
std::optional<QByteArray> PreferenceStore::bytesValue(const std::string& key) const {
  return typed<QByteArray>(value(key));
}
std::optional<PrefList> PreferenceStore::listValue(const std::string& key) const {
  return typed<PrefList>(value(key));
}
std::optional<PrefMap> PreferenceStore::mapValue(const std::string& key) const {
  return typed<PrefMap>(value(key));
}

bool PreferenceStore::set(const std::string& key, std::optional<PrefValue> value) {
  if (value) {
    if (const double* d = value->get<double>(); d && !std::isfinite(*d)) value.reset();
  }
  std::lock_guard guard(mutex_);
  QLockFile lock(path_ + QStringLiteral(".lock"));
  lock.setStaleLockTime(10000);
  if (!lock.tryLock(5000)) return false;

  refreshLocked();
  if (unreadable_) {
    // Keep a damaged file for inspection rather than silently dropping
    // every key it may still hold.
    const QString aside = path_ + QStringLiteral(".onleesbaar-") +
                          QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss"));
    QFile::rename(path_, aside);
    unreadable_ = false;
  }

  PrefMap next = values_;
  if (value) {
    next.insert_or_assign(key, std::move(*value));
  } else {
    next.erase(key);
  }
  Json root = Json::object();
  for (const auto& [k, v] : next) root[k] = v.toJson();
  if (!writeFileAtomically(path_, QByteArray::fromStdString(root.dump(2)))) return false;
  values_ = std::move(next);
  stamp_ = stampOnDisk();
  return true;
}

std::vector<std::string> PreferenceStore::keys() const {
  std::lock_guard guard(mutex_);
  refreshLocked();
  std::vector<std::string> out;
  out.reserve(values_.size());
  for (const auto& [k, v] : values_) out.push_back(k);
  return out;
}

bool PreferenceStore::setMany(std::vector<Change> changes) {
  for (auto& [key, value] : changes) {
    if (value) {
      if (const double* d = value->get<double>(); d && !std::isfinite(*d)) value.reset();
    }
  }
  std::lock_guard guard(mutex_);
  QLockFile lock(path_ + QStringLiteral(".lock"));
  lock.setStaleLockTime(10000);
  if (!lock.tryLock(5000)) return false;

  refreshLocked();
  if (unreadable_) {
    const QString aside = path_ + QStringLiteral(".onleesbaar-") +
                          QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss"));
    QFile::rename(path_, aside);
    unreadable_ = false;
  }

  PrefMap next = values_;
  for (auto& [key, value] : changes) {
    if (value) {
      next.insert_or_assign(key, std::move(*value));
    } else {
      next.erase(key);
    }
  }
  Json root = Json::object();
  for (const auto& [k, v] : next) root[k] = v.toJson();
  if (!writeFileAtomically(path_, QByteArray::fromStdString(root.dump(2)))) return false;
  values_ = std::move(next);
  stamp_ = stampOnDisk();
  return true;
}

}  // namespace vamsu
