/*
 * Turns a window's hints into an app id by looking them up in index_. A miss may reload the
 * entries once and repeat the lookup, so newly installed apps are found without reading the disk
 * on each miss.
 */
#include "platform/desktop/AppIdentifier.h"

#include "platform/desktop/AppScope.h"

namespace vamsu {

AppIdentifier::AppIdentifier(std::string ownId, qint64 ownPid)
    : index_(DesktopIndex::load()), ownId_(std::move(ownId)), ownPid_(ownPid) {
  loaded_.start();
}

AppIdentifier::AppIdentifier(DesktopIndex index, std::string ownId, qint64 ownPid)
    : index_(std::move(index)), fixed_(true), ownId_(std::move(ownId)), ownPid_(ownPid) {}

std::string AppIdentifier::match(const Hints& hints) const {
  for (const QString& id : hints.ids) {
    if (auto found = index_.idFor(id)) return *found;
  }
  for (const QString& name : hints.classes) {
    if (auto found = index_.idFor(name)) return *found;
  }
  if (auto unit = AppScope::idOfProcess(hints.pid)) {
    if (auto found = index_.idFor(QString::fromStdString(*unit))) return *found;
    // The unit's id is used even without a desktop entry; as it is not empty, it causes no reload.
    return *unit;
  }
  return {};
}

bool AppIdentifier::reloadIfStale() {
  // A miss 3 seconds after the last load stays a miss; at 6 seconds the entries are read again.
  if (fixed_ || loaded_.elapsed() < 5000) return false;
  index_ = DesktopIndex::load();
  loaded_.restart();
  return true;
}

std::string AppIdentifier::idOf(const Hints& hints) {
  // A pid of 0 means unknown and must not match.
  if (hints.pid > 0 && hints.pid == ownPid_ && !ownId_.empty()) return ownId_;
  std::string id = match(hints);
  if (id.empty() && reloadIfStale()) id = match(hints);
  return id;
}

QString AppIdentifier::nameOf(const std::string& id) { return index_.nameOf(id); }

}  // namespace vamsu
