#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/Future.h"
#include "app/data/study/CloudStudy.h"
#include "app/data/study/ServiceHooks.h"
#include "app/data/study/StorageChoice.h"
#include "app/data/study/Study.h"
#include "app/data/study/VamsuStorage.h"
#include "platform/time/TimerSource.h"

namespace vamsu::app {

struct CloudState {
  std::optional<QString> device;
  bool exists = false;
  bool fetching = false;
};

// Owns the study in memory and is the only writer of the study file. Every
// change is one commit: it waits its turn in one serial queue, starts from
// the newest study (the memory copy while the file is unchanged, else a
// fresh read), refuses an edit that would lose too much, writes the whole
// study, and only then replaces the memory copy. The steps are driven from
// the UI thread; the queue is what keeps steps apart. With `offThread`, the
// storage reads, parses, encodes and writes on a pool thread, and a
// replaced study is freed there too.
class LocalBackend : public QObject {
  Q_OBJECT

 public:
  using Action = std::function<std::optional<StudyEdit>(const Study&)>;

  LocalBackend(BackendServices services, std::shared_ptr<VamsuStorage> storage);
  ~LocalBackend() override;

  // Picks the storage, waits at most 2 s for the first load, then starts
  // the 2 s watch and the backups.
  static Future<std::shared_ptr<LocalBackend>> open(BackendServices services);

  // Rows of a table from memory, ordered on a column (absent values last in
  // both directions) and cut after `limit`. The rows are shared: read only.
  Rows select(const std::string& table, const std::optional<std::string>& orderBy = std::nullopt,
              bool ascending = true, std::optional<std::size_t> limit = std::nullopt) const;

  Future<Done> insert(const std::string& table, const Json& values);
  Future<Done> update(const std::string& table, const std::string& id, const Json& values);
  // Removes a row with its dependants; a missing row is no error.
  Future<Done> remove(const std::string& table, const std::string& id);
  Future<bool> dropGeneral(const std::vector<QString>& names, bool move, const QString& name,
                           const std::string& status);

  Future<Done> load();
  Future<Done> reload();
  Future<Done> refresh();
  void checkForChanges();

  Future<Done> firstLoad();
  void watch();
  void startBackups();

  Future<Done> joinCloud(const QString& device, bool keepShared);
  Future<Done> leaveCloud();
  Future<std::optional<CloudState>> cloudState();

  Future<QUrl> fileUrl(const QString& path);
  Future<Done> uploadFile(const QString& path, const QByteArray& bytes);
  Future<Done> removeFile(const QString& path);

  // The folder link, which this platform does not have.
  bool needsLink() const { return false; }
  bool linkedElsewhere() const { return false; }
  bool choosesPlace() const { return false; }
  bool remindLink() const { return false; }
  bool linkUnreachable() const { return false; }
  Future<Done> startHere(const QString& folder);
  void keepLocal() {}

  // The assistant mailbox, which this platform does not start.
  std::optional<Study> postbusStudy() const;
  OpOutcome postbusOpOutcome(const PostbusOpApply& op) const;
  Future<OpOutcome> applyPostbusOp(PostbusOpApply op);
  std::optional<PostbusIdentity> postbusIdentity(const std::string& address) const;
  Future<bool> savePostbusIdentity(const PostbusIdentity& identity, const std::string& previousSecret);
  Future<Done> removePostbusIdentity(const std::string& secret);
  struct SignupState {
    bool claimed = true;
    bool open = false;
  };
  SignupState signupState() const { return {}; }
  // The study here is local and has no account: both end at once and do
  // nothing.
  Future<Done> signIn(const QString&, const QString&) { return Future<Done>::ready(Done{}); }
  Future<Done> signUp(const QString&, const QString&) { return Future<Done>::ready(Done{}); }

  // The timetable feed, which this platform does not start.
  Future<bool> syncRooster(RoosterMerge merge);

  const Study& tables() const { return tables_; }
  const std::optional<QString>& readError() const { return readError_; }
  const std::optional<std::string>& stamp() const { return stamp_; }
  int readsChanged() const { return readsChanged_; }
  bool moving() const { return moving_; }
  bool keptLocal() const { return keptLocal_; }
  std::optional<std::int64_t> sourceAt() const { return sourceAt_; }
  VamsuStorage& storage() const { return *storage_; }
  bool inCloud() const { return storage_->cloud() != nullptr; }
  // Whether a queued step is running or waiting.
  bool busy() const { return running_ || !queue_.empty(); }

 signals:
  // A table whose content may have changed because a study was read and
  // taken over.
  void changes(const QString& table);
  // A table that a commit of this device wrote.
  void written(const QString& table);
  void readErrorChanged();

 private:
  struct Base {
    Study study;
    std::optional<std::string> stamp;
    bool read = false;
  };
  struct ReadOutcome {
    std::optional<std::string> stamp;
    Study study;
  };
  struct Saved {
    Study tables;
    std::optional<QString> readError;
    std::optional<std::string> stamp;
    std::shared_ptr<VamsuStorage> storage;
  };

  template <typename T>
  Future<T> serial(std::function<Future<T>()> action);
  void post(std::function<void()> fn);
  void pump();

  Future<bool> apply(Action action, bool refuseArrived = false);
  Future<bool> applyOn(Action action, bool refuseArrived, bool fromFile);
  Future<bool> settleFailedWrite(std::exception_ptr error, Action action, bool refuseArrived);
  Future<ReadOutcome> read(bool chosen = false, bool report = true);
  void adopt(const Study& study, const std::optional<std::string>& stamp);
  // Lets go of a study that was replaced; off the UI thread when the
  // storage works off it, since freeing a long study takes a while.
  void release(Study old);
  void announce(const std::vector<std::string>& names);
  void announceWritten(const std::vector<std::string>& names);
  Future<Done> loadNow(bool chosen = false);
  Future<Done> refreshStep();
  void readChoice();
  Future<std::optional<std::string>> currentStamp();
  Future<bool> replacedOnPurpose();
  Future<Done> noteSource();
  Future<bool> moveTo(std::shared_ptr<VamsuStorage> next, std::function<Future<Done>()> followUp);
  void restore(const Saved& saved);
  void backupNow();
  void setReadError(std::optional<QString> text);
  std::string now() const;
  std::string newId();

  BackendServices services_;
  std::shared_ptr<VamsuStorage> storage_;
  std::function<Future<std::shared_ptr<CloudStudy>>()> findCloud_;
  bool keptLocal_ = false;
  bool choiceRead_ = false;
  std::optional<std::int64_t> sourceAt_;
  Study tables_;
  std::optional<QString> readError_;
  std::optional<std::string> stamp_;
  bool checking_ = false;
  std::uint64_t idCounter_ = 0;
  int readsChanged_ = 0;
  bool moving_ = false;

  std::deque<std::function<Future<Done>()>> queue_;
  bool running_ = false;
  bool pumping_ = false;
  bool pumpPosted_ = false;
  TimerId watchTimer_ = 0;
  TimerId backupTimer_ = 0;
};

}  // namespace vamsu::app
