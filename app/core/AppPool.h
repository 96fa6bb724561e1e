#pragma once

#include <cstddef>
#include <functional>

class QThreadPool;
template <typename T>
class QFuture;

namespace vamsu::app {

// The app core's one pool of helper threads: the study's reads and writes
// handed off the UI thread (`runInPool`), what a study let go of frees
// (`releaseInPool`), the rows read side by side (`inChunks`) and the tree
// shapes built ahead of time all run here.
//
// Its threads number all cores but one, so the core left over stays the UI
// thread's while years of rows are read. Each thread starts at a little
// less weight than the UI thread, so the scheduler hands the UI thread a
// core as soon as it wakes, and has its own heap ask for large pages before
// it first fills it. The threads stay between tasks: a thread that stays
// keeps its allocator arena and cache warm.
//
// The pool is made on first use. Once the application object goes away,
// `stopping` turns true and shut-down waits for the tasks under way, once,
// here; nothing else of the app core waits for a thread of its own.
namespace AppPool {

// The pool itself.
QThreadPool& threads();
// How many threads it has: all cores but one, at least one.
std::size_t size();
// Runs `task` on a thread of the pool. A background task (a tree shape
// built ahead of time) waits while other tasks are queued: a study's read
// and its helpers go first.
void start(std::function<void()> task);
void startInBackground(std::function<void()> task);
// The same, with a future that tells when it has run.
QFuture<void> run(std::function<void()> task, bool background = false);
// True once shut-down began: long work gives up at its next step.
bool stopping();
// Stops and waits for the tasks under way; called when the application
// object goes away, and by tests.
void shutdown();

// For tests only: a door every task handed over while it is set passes, so
// that a test lets the pool's work in one task at a time and stops it after
// any number of them, however fast this machine is. None is set in the app.
class Door {
 public:
  virtual ~Door() = default;
  // On the thread that hands the task over.
  virtual void handed() = 0;
  // On the pool's thread, before the task runs and after it ended.
  virtual void enter() = 0;
  virtual void left() = 0;
};
// The door must outlive every task handed over while it is set.
void setDoor(Door* door);

}  // namespace AppPool
}  // namespace vamsu::app
