/*
 * Keeps the study in memory together with the storage, stamp and read error that belong to it. A
 * read or commit ends in take, which replaces the copy and ends a move; beginMove and restore
 * bracket a move that may fail. Signals about tables go through the event queue, so listeners run
 * after the calling step.
 */
#include "app/data/study/backend/HeldStudy.h"

#include <QMetaObject>

#include <utility>

#include "app/core/PoolTask.h"
#include "app/data/study/BackendHelpers.h"

namespace vamsu::app {

HeldStudy::HeldStudy(std::shared_ptr<VamsuStorage> storage, bool offThread)
    : storage_(std::move(storage)), offThread_(offThread) {}

Future<std::optional<std::string>> HeldStudy::fileStamp() const {
  return storage_->stamp().recover([](std::exception_ptr) { return std::optional<std::string>(); });
}

void HeldStudy::take(Study study, const std::optional<std::string>& stamp, bool announceIt) {
  // Read before the swap, so that a table missing from the new study is announced too.
  const std::vector<std::string> oldNames = tables_.names();
  release(std::exchange(tables_, std::move(study)));
  stamp_ = stamp;
  moving_ = false;
  setReadError(std::nullopt);
  if (announceIt) announce(joinNames(oldNames, tables_.names()));
}

void HeldStudy::setReadError(std::optional<QString> text) {
  if (readError_ == text) return;
  readError_ = std::move(text);
  emit readErrorChanged();
}

HeldStudy::Saved HeldStudy::beginMove(std::shared_ptr<VamsuStorage> next) {
  Saved saved{tables_, readError_, stamp_, storage_};
  storage_ = std::move(next);
  // The old tables stay readable during a move, but without a stamp, and guardCopy returns an
  // empty study until take clears the flag.
  stamp_.reset();
  moving_ = true;
  return saved;
}

void HeldStudy::restore(const Saved& saved) {
  storage_ = saved.storage;
  adopt(saved.tables, saved.stamp);
  // Must come last: adopt clears the read error through take.
  setReadError(saved.readError);
}

void HeldStudy::release(Study old) {
  if (offThread_) releaseInPool(std::make_shared<const Study>(std::move(old)));
}

void HeldStudy::post(std::function<void()> fn) {
  QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

void HeldStudy::announce(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    post([this, table = QString::fromStdString(name)] { emit changes(table); });
  }
}

void HeldStudy::announceWritten(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    post([this, table = QString::fromStdString(name)] { emit written(table); });
  }
}

}  // namespace vamsu::app
