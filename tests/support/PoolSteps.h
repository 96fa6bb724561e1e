#pragma once

#include <QCoreApplication>
#include <QThreadPool>

#include <condition_variable>
#include <cstddef>
#include <limits>
#include <mutex>

#include "app/core/AppPool.h"

namespace vamsu::testing {

// Holds every task of the app's pool at its door and lets them in one at a
// time, in the order they came to it: a test steps the pool's work and stops
// it after any number of tasks, the same on a busy machine as on an idle
// one. Made, stepped and destroyed on the UI thread; on its end every task
// still held runs.
class PoolSteps final : public app::AppPool::Door {
 public:
  PoolSteps() { app::AppPool::setDoor(this); }
  ~PoolSteps() override {
    app::AppPool::setDoor(nullptr);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      open_ = std::numeric_limits<std::size_t>::max();
    }
    moved_.notify_all();
    // No task that came through here is left to touch it.
    app::AppPool::threads().waitForDone();
  }
  PoolSteps(const PoolSteps&) = delete;
  PoolSteps& operator=(const PoolSteps&) = delete;

  // Lets the next task in without waiting for it to end; false when no task
  // is on its way (every one handed over has ended).
  bool letIn() {
    std::unique_lock<std::mutex> lock(mutex_);
    moved_.wait(lock, [&] { return arrived_ > open_ || left_ == handed_; });
    if (arrived_ <= open_) return false;
    ++open_;
    moved_.notify_all();
    return true;
  }
  // Until every task let in has ended.
  void waitLeft() {
    std::unique_lock<std::mutex> lock(mutex_);
    moved_.wait(lock, [&] { return left_ >= open_; });
  }
  // The next task runs to its end; false when none was on its way.
  bool step() {
    if (!letIn()) return false;
    waitLeft();
    return true;
  }
  // One step of the work: the next pool task runs to its end, then what it
  // posted back runs on this thread (which may hand the pool more).
  void stepAndHandBack() {
    step();
    QCoreApplication::processEvents();
  }

 private:
  void handed() override {
    std::lock_guard<std::mutex> lock(mutex_);
    ++handed_;
  }
  void enter() override {
    std::unique_lock<std::mutex> lock(mutex_);
    const std::size_t ticket = arrived_++;
    moved_.notify_all();
    moved_.wait(lock, [&] { return ticket < open_; });
  }
  void left() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++left_;
    }
    moved_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable moved_;
  std::size_t handed_ = 0;   // tasks handed to the pool
  std::size_t arrived_ = 0;  // of them, come to the door
  std::size_t open_ = 0;     // of them, let in
  std::size_t left_ = 0;     // of them, ended
};

}  // namespace vamsu::testing
