#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "app/core/Future.h"
#include "app/data/study/Study.h"

namespace vamsu::app {

class CloudStudy;

// The study file is missing from the cloud folder, but the folder shows
// that it is on its way.
class StudyOnItsWay : public std::runtime_error {
 public:
  StudyOnItsWay() : std::runtime_error("The study is still on its way") {}
};

// Another writer replaced the study file after the stamp a commit started
// from: the commit must be built again on the newer file.
class StudyChanged : public std::runtime_error {
 public:
  StudyChanged() : std::runtime_error("The study file changed under the commit") {}
};

// The study file's lock as a commit holds it from before its read until its
// rename. The steps in between (the read, the edit on the UI thread, the
// write on the pool) share it; whichever of them ends the commit lets go of
// it for all of them, and the last of them at the latest. Empty for a
// storage without a writer lock.
class HeldLock {
 public:
  HeldLock() = default;
  explicit HeldLock(std::shared_ptr<void> handle) : handle_(std::move(handle)) {}

  void release() {
    std::shared_ptr<void> gone;
    const std::lock_guard<std::mutex> guard(mutex_);
    gone.swap(handle_);
  }

 private:
  std::mutex mutex_;
  std::shared_ptr<void> handle_;
};
using StudyLock = std::shared_ptr<HeldLock>;

// Where the backend keeps the study file, its backups and the documents.
class VamsuStorage {
 public:
  virtual ~VamsuStorage() = default;

  virtual QString folder() const = 0;
  virtual QString label() const = 0;
  // Whether a folder link placed the study; never on this platform.
  virtual bool linked() const { return false; }
  // The cloud access when this is the cloud folder's storage, else none.
  virtual CloudStudy* cloud() const { return nullptr; }

  // The study file's stamp; none when there is no file.
  virtual Future<std::optional<std::string>> stamp() = 0;
  // The study file's text; none when there is no study (fails with
  // StudyOnItsWay when it is still arriving).
  virtual Future<std::optional<std::string>> read() = 0;
  // Replaces the study file in one step; answers the new stamp.
  virtual Future<std::optional<std::string>> write(const std::string& text) = 0;
  // The study file read as a study; none when there is no study. Fails as
  // `read` does, and with StudyFormatError for a file that is no study.
  virtual Future<std::optional<Study>> readStudy();
  // Takes the study file's lock for a commit that another writer overtook
  // once: held from before its read until its write, so nobody comes
  // between them again. Waits, and gives up, as a write does; empty for a
  // storage without a writer lock.
  virtual Future<StudyLock> lock();
  // Writes the study as the file's text when the file still has the stamp
  // `base` (none: no file); answers the new stamp. Fails with StudyChanged
  // when another writer came first, and with JsonWriteError when the study
  // has no text. With `held` (from `lock`) it writes under that lock and
  // lets go of it once it has renamed or failed; else it takes the lock
  // itself.
  virtual Future<std::optional<std::string>> writeStudy(const Study& study, const std::optional<std::string>& base,
                                                        const StudyLock& held);
  // Today's backup and the rotation, where backups are kept.
  virtual Future<Done> backup() = 0;
  // Brings a local copy up to date before a commit.
  virtual Future<Done> latest() = 0;

  // Documents, by their path inside the storage's document folder.
  virtual Future<Done> saveFile(const QString& path, const QByteArray& bytes) = 0;
  virtual QUrl fileUrl(const QString& path) const = 0;
  virtual Future<Done> removeFile(const QString& path) = 0;
};

}  // namespace vamsu::app
