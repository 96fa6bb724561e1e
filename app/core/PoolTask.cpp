#include "app/core/PoolTask.h"

#include <QFutureWatcher>

#include <memory>

#include "app/core/AppPool.h"

namespace vamsu::app {

namespace {

void handBack(QObject& receiver, std::function<void()> work, bool background, std::function<void()> then) {
  // Not `QFuture::then(context, …)`: Qt 6.4 checks that context on the pool
  // thread and may post to it while the UI thread destroys it. A watcher is
  // told under the future's own lock, and stops being told when it is
  // destroyed, so a watcher owned by the receiver can never outlive it.
  auto* watcher = new QFutureWatcher<void>(&receiver);
  auto hand = std::make_shared<std::function<void()>>(std::move(then));
  QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, hand] {
    // The receiver is alive here; `then` may destroy it, which must not take
    // the watcher along while it is still handling its own event.
    watcher->setParent(nullptr);
    watcher->deleteLater();
    // What `then` holds goes with it now, not with the watcher's deferred
    // deletion: an answer it kept alive could be a whole study.
    const std::function<void()> run = std::move(*hand);
    *hand = nullptr;
    run();
  });
  watcher->setFuture(AppPool::run(std::move(work), background));
}

}  // namespace

void runInPool(QObject& receiver, std::function<void()> work, std::function<void()> then) {
  handBack(receiver, std::move(work), false, std::move(then));
}

void runInBackground(QObject& receiver, std::function<void()> work, std::function<void()> then) {
  handBack(receiver, std::move(work), true, std::move(then));
}

void releaseInPool(std::shared_ptr<const void> held) {
  if (!held) return;
  // The reference is dropped inside the task, so that it is the pool thread
  // that frees whatever it was the last owner of.
  AppPool::start([held = std::move(held)]() mutable { held.reset(); });
}

}  // namespace vamsu::app
