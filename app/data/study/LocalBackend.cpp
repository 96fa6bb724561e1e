#include "app/data/study/LocalBackend.h"

#include "app/data/study/BackendHelpers.h"
#include "app/data/study/RowOrder.h"

// The front of the backend: the parts are made here in the order they use
// each other, the queue and the memory copy first; the work is theirs.
namespace vamsu::app {

LocalBackend::LocalBackend(BackendServices services, std::shared_ptr<VamsuStorage> storage)
    : held_(std::move(storage), services.offThread),
      reads_(held_, queue_),
      commits_(held_, reads_, queue_, *services.clock),
      hooks_(held_, commits_, queue_, *services.clock),
      watch_(held_, reads_, *services.clock, *services.timers),
      cloud_(services, held_, reads_, commits_, queue_) {
  // What the memory copy tells is what the backend tells.
  connect(&held_, &HeldStudy::changes, this, &LocalBackend::changes);
  connect(&held_, &HeldStudy::written, this, &LocalBackend::written);
  connect(&held_, &HeldStudy::readErrorChanged, this, &LocalBackend::readErrorChanged);
}

LocalBackend::~LocalBackend() = default;

Future<std::shared_ptr<LocalBackend>> LocalBackend::open(BackendServices services) {
  return openStorage(services).then([services](const std::shared_ptr<VamsuStorage>& storage) {
    auto backend = std::make_shared<LocalBackend>(services, storage);
    return backend->firstLoad().then([backend](const Done&) {
      backend->watch();
      backend->startBackups();
      return backend;
    });
  });
}

Rows LocalBackend::select(const std::string& table, const std::optional<std::string>& orderBy,
                          bool ascending, std::optional<std::size_t> limit) const {
  Rows rows = held_.tables().rows(table);
  if (orderBy) sortRows(rows, *orderBy, ascending);
  if (limit && *limit < rows.size()) rows.resize(*limit);
  return rows;
}

Future<Done> LocalBackend::startHere(const QString&) {
  // Without a folder link there is nothing to take over.
  return queue_.serial<Done>([] { return done(); });
}

// Document files go straight to the current storage's document folder.
Future<QUrl> LocalBackend::fileUrl(const QString& path) {
  try {
    return ready(held_.storage().fileUrl(path));
  } catch (...) {
    return Future<QUrl>::failed(std::current_exception());
  }
}

Future<Done> LocalBackend::uploadFile(const QString& path, const QByteArray& bytes) {
  return held_.storage().saveFile(path, bytes);
}

Future<Done> LocalBackend::removeFile(const QString& path) { return held_.storage().removeFile(path); }

}  // namespace vamsu::app
