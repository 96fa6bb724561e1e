#include "platform/prefs/PreferenceStore.h"

#include <QDateTime>
#include <QFile>

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/AtomicFile.h"
#include "platform/files/FileSystem.h"
#include "platform/json/Json.h"
#include "platform/json/SmallJson.h"

namespace vamsu {
namespace {

// Writers of one preferences file, in this process and in others, take turns
// through a kernel lock on a lock file beside it. The lock file stays and
// nothing is written to it, so taking the lock costs no flush to disk (a
// lock file made, flushed and removed for every write cost more than the
// write itself), and the kernel lets go when the holder dies, so a crash
// leaves no stale lock behind. Waits at most 5 s for another writer.
class WriterLock {
 public:
  explicit WriterLock(const QString& path)
      : fd_(::open(QFile::encodeName(path + QStringLiteral(".lock")).constData(), O_RDWR | O_CREAT | O_CLOEXEC,
                   0600)) {
    if (fd_ < 0) return;
    for (int waitedMs = 0;; waitedMs += 2) {
      if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        held_ = true;
        return;
      }
      if ((errno != EWOULDBLOCK && errno != EINTR) || waitedMs >= 5000) return;
      ::usleep(2000);
    }
  }
  WriterLock(const WriterLock&) = delete;
  WriterLock& operator=(const WriterLock&) = delete;
  ~WriterLock() {
    if (fd_ >= 0) ::close(fd_);  // lets go of the lock
  }

  bool held() const { return held_; }

 private:
  int fd_;
  bool held_ = false;
};

}  // namespace

PreferenceStore::PreferenceStore(QString path) : PreferenceStore(std::move(path), FileSystem::real()) {}

PreferenceStore::PreferenceStore(QString path, FileSystem& files)
    : path_(std::move(path)), files_(files) {}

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
  stored_ = Json::object();
  unreadable_ = false;
  if (!now.exists) return;

  // A FIFO, a device, a folder or a file far larger than settings ever are
  // is as unreadable as one that is not JSON; so is a value nested deeper
  // than the limit, which would exhaust the stack while it is turned into
  // typed values.
  std::optional<Json> root;
  try {
    root = parseSmallJson(files_.read(path_, FileSystem::kMaxSettingsBytes));
  } catch (const FileError& e) {
    if (e.notFound()) {
      stamp_ = {};  // gone since it was looked at: nothing stored
      return;
    }
  }
  if (!root || !root->is_object()) {
    unreadable_ = true;
    return;
  }
  stored_ = std::move(*root);
  for (const auto& [key, item] : stored_.items()) {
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
  std::vector<Change> one;
  one.emplace_back(key, std::move(value));
  return setMany(std::move(one));
}

std::vector<std::string> PreferenceStore::keys() const {
  std::lock_guard guard(mutex_);
  refreshLocked();
  std::vector<std::string> out;
  out.reserve(values_.size());
  for (const auto& [k, v] : values_) out.push_back(k);
  return out;
}

PrefMap PreferenceStore::values() const {
  std::lock_guard guard(mutex_);
  refreshLocked();
  return values_;
}

bool PreferenceStore::setMany(std::vector<Change> changes) {
  for (auto& [key, value] : changes) {
    if (value) {
      if (const double* d = value->get<double>(); d && !std::isfinite(*d)) value.reset();
    }
  }
  std::lock_guard guard(mutex_);
  const WriterLock lock(path_);
  if (!lock.held()) return false;

  refreshLocked();
  if (unreadable_) {
    // Keep a damaged file for inspection rather than silently dropping
    // every key it may still hold.
    const QString aside = path_ + QStringLiteral(".onleesbaar-") +
                          QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss"));
    try {
      files_.rename(path_, aside);
    } catch (const FileError&) {
      return false;  // never written over
    }
    unreadable_ = false;
  }

  // Everything else in the file goes back as it was read.
  PrefMap next = values_;
  Json root = stored_;
  for (auto& [key, value] : changes) {
    if (value) {
      root[key] = value->toJson();
      next.insert_or_assign(key, std::move(*value));
    } else {
      root.erase(key);
      next.erase(key);
    }
  }
  std::string text;
  try {
    text = root.dump(2);
  } catch (const Json::exception&) {
    return false;  // a text that is not UTF-8 has no JSON form
  }
  // Never a file that the reader above would refuse and set aside with every
  // key in it: the change that would pass the limit is not made.
  if (static_cast<std::int64_t>(text.size()) > FileSystem::kMaxSettingsBytes) {
    qWarning("TIRLU: %s would pass %lld bytes; the change is not kept", qPrintable(path_),
             static_cast<long long>(FileSystem::kMaxSettingsBytes));
    return false;
  }
  if (!writeFileAtomically(files_, path_, text)) return false;
  values_ = std::move(next);
  stored_ = std::move(root);
  stamp_ = stampOnDisk();
  return true;
}

}  // namespace vamsu
