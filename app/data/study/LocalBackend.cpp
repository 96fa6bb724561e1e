#include "app/data/study/LocalBackend.h"

#include "app/data/study/RowOrder.h"
#include "app/data/study/StudyTime.h"
#include "platform/json/Json.h"
#include "platform/time/Clock.h"

// The backend's implementation is split by job: the queue
// (BackendQueue.cpp), commits (BackendCommits.cpp), reads
// (BackendReads.cpp), opening with the watch and the backups
// (BackendWatch.cpp), cloud moves (BackendCloudMoves.cpp), documents
// (BackendDocuments.cpp) and the hooks of later services (BackendHooks.cpp).
namespace vamsu::app {

LocalBackend::LocalBackend(BackendServices services, std::shared_ptr<VamsuStorage> storage)
    : services_(std::move(services)), storage_(std::move(storage)) {
  findCloud_ = [services = services_] { return platformCloudStudy(services); };
}

LocalBackend::~LocalBackend() {
  if (watchTimer_) services_.timers->cancel(watchTimer_);
  if (backupTimer_) services_.timers->cancel(backupTimer_);
}

std::string LocalBackend::now() const { return isoMoment(services_.clock->nowMicros()); }

std::string LocalBackend::newId() { return rowId(services_.clock->nowMicros(), idCounter_++); }

void LocalBackend::setReadError(std::optional<QString> text) {
  if (readError_ == text) return;
  readError_ = std::move(text);
  emit readErrorChanged();
}


Rows LocalBackend::select(const std::string& table, const std::optional<std::string>& orderBy,
                          bool ascending, std::optional<std::size_t> limit) const {
  Rows rows = tables_.rows(table);
  if (orderBy) sortRows(rows, *orderBy, ascending);
  if (limit && *limit < rows.size()) rows.resize(*limit);
  return rows;
}

}  // namespace vamsu::app
