#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app/data/study/VamsuStorage.h"

class QObject;

namespace vamsu {
class Clock;
class FileSystem;
struct FileStatus;
}  // namespace vamsu

namespace vamsu::app {

// Asks the system to download a study file that is still in the cloud, at
// most once every 30 seconds in the process. The cloud folder of this
// platform is always on disk, so the request itself does nothing unless a
// test gives one.
class DownloadNudge {
 public:
  explicit DownloadNudge(Clock& clock, std::function<void(const QString&)> request = {});

  void operator()(const QString& path);

  static DownloadNudge& processWide();

 private:
  Clock& clock_;
  std::function<void(const QString&)> request_;
  std::optional<std::int64_t> lastMicros_;
};

// The study storage over one folder: this device's data folder or the
// cloud folder's study folder.
class FileStorage : public VamsuStorage {
 public:
  static constexpr const char* kStudyFile = "vamsu.json";
  static constexpr const char* kBackupFolder = "Back-ups";
  static constexpr const char* kDocumentFolder = "documenten";
  static constexpr int kBackupsKept = 30;

  struct Options {
    bool checksArrival = false;
    std::function<void(const QString&)> fetch;  // the download nudge
    QString label;
    bool keepsBackups = false;
    // Reads, parses, encodes, writes and backups run on a pool thread and
    // answer on the thread that made the storage; else they run in the call.
    bool offThread = false;
  };

  FileStorage(QString folder, FileSystem& files, Clock& clock, Options options);
  ~FileStorage() override;
  // This device's storage.
  static std::shared_ptr<FileStorage> own(QString folder, FileSystem& files, Clock& clock,
                                          bool offThread = false);

  QString folder() const override { return folder_; }
  QString label() const override { return options_.label; }

  Future<std::optional<std::string>> stamp() override;
  Future<std::optional<std::string>> read() override;
  Future<std::optional<std::string>> write(const std::string& text) override;
  Future<std::optional<Study>> readStudy() override;
  // Local writers of one study file take turns through the lock file beside
  // it. The stamp is compared under that lock before the temporary is
  // written, and again right before the rename, for a writer that takes no
  // lock (the sync bringing another device's file).
  Future<StudyLock> lock() override;
  Future<std::optional<std::string>> writeStudy(const Study& study, const std::optional<std::string>& base,
                                                const StudyLock& held) override;
  Future<Done> backup() override;
  Future<Done> latest() override { return done(); }

  Future<Done> saveFile(const QString& path, const QByteArray& bytes) override;
  QUrl fileUrl(const QString& path) const override;
  Future<Done> removeFile(const QString& path) override;

  QString studyFile() const;
  QString lockFile() const;
  // The file of a document; fails with the path-outside text when the path
  // would leave the document folder.
  QString documentFile(const QString& path) const;

  static std::string stampOf(const FileStatus& status);

 protected:
  FileSystem& files_;
  Clock& clock_;

 private:
  // Work nothing waits for (a back-up) runs in the pool's background.
  template <typename T>
  Future<T> run(std::function<T()> work, bool background = false);
  // Whether the study file is there; fails with StudyOnItsWay when it is
  // missing from a folder that shows it is arriving.
  bool present() const;
  // True for the storage's first read only, which also takes away the
  // temporaries killed writers left.
  bool firstRead();

  QString folder_;
  Options options_;
  bool read_ = false;
  // What pool work answers to; gone with the storage, and its answers with it.
  std::unique_ptr<QObject> receiver_;
};

// Today's backup of the study file (when it is not there yet) and no more
// than the newest 30 backups; files of any other name are left alone, but
// for the temporaries of backups, which a writer that died left. Run under
// the study's lock.
void rotateBackups(FileSystem& files, const QString& backupFolder, const QString& studyFile,
                   std::int64_t nowMicros);
bool isBackupName(const QString& name);

// Whether a study file missing from the cloud folder is still arriving:
// its placeholder is there (and then the nudge runs), or the folder shows
// signs of use.
bool studyOnItsWay(FileSystem& files, const QString& folder,
                   const std::function<void(const QString&)>& nudge);

enum class PickedFolder { notICloud, otherICloud, vamsu };
PickedFolder judgeFolder(const QString& path);

}  // namespace vamsu::app
