#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <cstdint>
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
#include "app/data/study/backend/CloudMoves.h"
#include "app/data/study/backend/CommitQueue.h"
#include "app/data/study/backend/HeldStudy.h"
#include "app/data/study/backend/ServiceCommits.h"
#include "app/data/study/backend/StudyCommits.h"
#include "app/data/study/backend/StudyReads.h"
#include "app/data/study/backend/StudyWatch.h"

namespace vamsu::app {

// Owns the study in memory and is the only writer of the study file. Every
// change is one commit: it waits its turn in one serial queue, starts from
// the newest study (the memory copy while the file is unchanged, else a
// fresh read), refuses an edit that would lose too much, writes the whole
// study, and only then replaces the memory copy. The steps are driven from
// the UI thread; the queue is what keeps steps apart. With `offThread`, the
// storage reads, parses, encodes and writes on a pool thread, and a
// replaced study is freed there too.
//
// It is a front that owns the parts and passes its callers on to them: the
// queue, the memory copy, the reads, the commits, the services' commits, the
// watch and the cloud moves. Each part is given the parts it uses when it
// is made, the queue and the memory copy first, so none holds one made
// after it.
class LocalBackend : public QObject {
  Q_OBJECT

 public:
  using Action = StudyCommits::Action;

  LocalBackend(BackendServices services, std::shared_ptr<VamsuStorage> storage);
  ~LocalBackend() override;

  // Picks the storage, waits at most 2 s for the first load, then starts
  // the 2 s watch and the backups.
  static Future<std::shared_ptr<LocalBackend>> open(BackendServices services);

  // Rows of a table from memory, ordered on a column (absent values last in
  // both directions) and cut after `limit`. The rows are shared: read only.
  Rows select(const std::string& table, const std::optional<std::string>& orderBy = std::nullopt,
              bool ascending = true, std::optional<std::size_t> limit = std::nullopt) const;

  Future<Done> insert(const std::string& table, const Json& values) { return commits_.insert(table, values); }
  Future<Done> update(const std::string& table, const std::string& id, const Json& values) {
    return commits_.update(table, id, values);
  }
  // Removes a row with its dependants; a missing row is no error.
  Future<Done> remove(const std::string& table, const std::string& id) { return commits_.remove(table, id); }
  Future<bool> dropGeneral(const std::vector<QString>& names, bool move, const QString& name,
                           const std::string& status) {
    return commits_.dropGeneral(names, move, name, status);
  }

  Future<Done> load() { return reads_.load(); }
  Future<Done> reload() { return reads_.reload(); }
  Future<Done> refresh() { return reads_.refresh(); }
  void checkForChanges() { reads_.checkForChanges(); }

  Future<Done> firstLoad() { return watch_.firstLoad(); }
  void watch() { watch_.watch(); }
  void startBackups() { watch_.startBackups(); }

  Future<Done> joinCloud(const QString& device, bool keepShared) { return cloud_.joinCloud(device, keepShared); }
  Future<Done> leaveCloud() { return cloud_.leaveCloud(); }
  Future<std::optional<CloudState>> cloudState() { return cloud_.cloudState(); }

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
  std::optional<Study> postbusStudy() const { return hooks_.postbusStudy(); }
  OpOutcome postbusOpOutcome(const PostbusOpApply& op) const { return hooks_.postbusOpOutcome(op); }
  Future<OpOutcome> applyPostbusOp(PostbusOpApply op) { return hooks_.applyPostbusOp(std::move(op)); }
  std::optional<PostbusIdentity> postbusIdentity(const std::string& address) const {
    return hooks_.postbusIdentity(address);
  }
  Future<bool> savePostbusIdentity(const PostbusIdentity& identity, const std::string& previousSecret) {
    return hooks_.savePostbusIdentity(identity, previousSecret);
  }
  Future<Done> removePostbusIdentity(const std::string& secret) { return hooks_.removePostbusIdentity(secret); }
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
  Future<bool> syncRooster(RoosterMerge merge) { return hooks_.syncRooster(std::move(merge)); }

  const Study& tables() const { return held_.tables(); }
  const std::optional<QString>& readError() const { return held_.readError(); }
  const std::optional<std::string>& stamp() const { return held_.stamp(); }
  int readsChanged() const { return reads_.readsChanged(); }
  bool moving() const { return held_.moving(); }
  bool keptLocal() const { return reads_.keptLocal(); }
  std::optional<std::int64_t> sourceAt() const { return reads_.sourceAt(); }
  VamsuStorage& storage() const { return held_.storage(); }
  bool inCloud() const { return cloud_.inCloud(); }
  // Whether a queued step is running or waiting.
  bool busy() const { return queue_.busy(); }

 signals:
  // A table whose content may have changed because a study was read and
  // taken over.
  void changes(const QString& table);
  // A table that a commit of this device wrote.
  void written(const QString& table);
  void readErrorChanged();

 private:
  // In the order they are made: each is given only parts made before it.
  CommitQueue queue_;
  HeldStudy held_;
  StudyReads reads_;
  StudyCommits commits_;
  ServiceCommits hooks_;
  StudyWatch watch_;
  CloudMoves cloud_;
};

}  // namespace vamsu::app
