#include "app/core/AppPool.h"

#include <QCoreApplication>
#include <QFuture>
#include <QPromise>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

#include "platform/memory/HeapTuning.h"

namespace vamsu::app::AppPool {
namespace {

std::atomic<bool> stopped = false;
// Tasks handed to the pool and not yet ended, and of them those that
// nothing waits for (in the background).
std::atomic<int> outstanding = 0;
std::atomic<int> inBackground = 0;
std::atomic<Door*> door = nullptr;

// Once per thread, before its first task: a little less weight than the UI
// thread.
void prepareThread() {
  thread_local bool prepared = false;
  if (prepared) return;
  prepared = true;
  (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 5);
}

// When the last task ends while no other is waiting, the heaps' free memory
// goes back to the system: a read of a long study, its lists and its trees
// let go of tens of megabytes, spread over every thread's heap, which would
// otherwise stay with the process for as long as it runs. It goes in a turn
// of its own, after the task has handed its answer over. A task in the
// background does not hold it back: the back-up made right after a long
// study was read kept the read's memory from going back before the store
// read its lists, and the start took 30 MB more than it needed.
void ended(bool background) {
  const int all = outstanding.fetch_sub(1, std::memory_order_acq_rel);
  const int behind = background ? inBackground.fetch_sub(1, std::memory_order_acq_rel) - 1
                                : inBackground.load(std::memory_order_acquire);
  const bool lastInFront = !background && all - 1 == behind;
  if ((all == 1 || lastInFront) && !stopping()) threads().start([] { giveBackFreeMemory(); }, -1);
}

QThreadPool* make() {
  auto* pool = new QThreadPool;
  pool->setObjectName(QStringLiteral("app pool"));
  pool->setMaxThreadCount(static_cast<int>(size()));
  // Threads that stay keep their heaps and caches warm for the next read.
  pool->setExpiryTimeout(-1);
  qAddPostRoutine(&shutdown);
  return pool;
}

// The task as a pool thread runs it, through the door set as it is handed
// over.
std::function<void()> wrapped(std::function<void()> task, bool background) {
  if (background) inBackground.fetch_add(1, std::memory_order_relaxed);
  outstanding.fetch_add(1, std::memory_order_relaxed);
  Door* const at = door.load(std::memory_order_acquire);
  if (at) at->handed();
  return [at, background, task = std::move(task)] {
    prepareThread();
    if (!at) {
      task();
    } else {
      struct Leave {
        Door* at;
        ~Leave() { at->left(); }
      };
      at->enter();
      const Leave leave{at};
      task();
    }
    ended(background);
  };
}

}  // namespace

QThreadPool& threads() {
  // Never destroyed: its threads wait for work until the process ends;
  // shut-down only waits for the tasks under way.
  static QThreadPool* const pool = make();
  return *pool;
}

std::size_t size() {
  static const std::size_t cores = static_cast<std::size_t>(std::max(2, QThread::idealThreadCount())) - 1;
  return cores;
}

void start(std::function<void()> task) { threads().start(wrapped(std::move(task), false)); }

void startInBackground(std::function<void()> task) { threads().start(wrapped(std::move(task), true), -1); }

QFuture<void> run(std::function<void()> task, bool background) {
  // Finished inside the task, so that the pool's door sees the future
  // finished (and its watchers told) once the task left.
  auto promise = std::make_shared<QPromise<void>>();
  QFuture<void> future = promise->future();
  promise->start();
  auto finishing = [promise, task = std::move(task)] {
    try {
      task();
    } catch (...) {
      promise->setException(std::current_exception());
    }
    promise->finish();
  };
  if (background) {
    startInBackground(std::move(finishing));
  } else {
    start(std::move(finishing));
  }
  return future;
}

bool stopping() { return stopped.load(std::memory_order_relaxed); }

void setDoor(Door* at) { door.store(at, std::memory_order_release); }

void shutdown() {
  stopped = true;
  threads().waitForDone();
}

}  // namespace vamsu::app::AppPool
