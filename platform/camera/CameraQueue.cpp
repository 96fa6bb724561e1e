/*
 * Runs posted tasks and the newest offered frame one at a time, with one mutex guarding the
 * waiting tasks, the frame slot, the counters and the closing flag. `post` and `offer` fill these
 * and wake the worker; `work` and `runPending` both take through `takeNext`, so thread and manual
 * mode keep the same order. Tasks and the frame handler run with the mutex released, so they may
 * post or offer themselves.
 */
#include "platform/camera/CameraQueue.h"

#include <pthread.h>

namespace vamsu::camera {

CameraQueue::CameraQueue(std::string label, FrameHandler onFrame, Mode mode)
    : label_(std::move(label)), onFrame_(std::move(onFrame)), mode_(mode) {
  if (mode_ == Mode::thread) {
    worker_ = std::thread([this] { work(); });
    // The kernel keeps 15 characters of a thread's name.
    pthread_setname_np(worker_.native_handle(), label_.substr(0, 15).c_str());
  }
}

CameraQueue::~CameraQueue() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
    tasks_.clear();
    frame_.reset();
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void CameraQueue::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (closing_) return;
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void CameraQueue::offer(QImage frame) {
  {
    std::lock_guard lock(mutex_);
    if (closing_) return;
    if (frame_) ++dropped_;
    frame_ = std::move(frame);
  }
  wake_.notify_one();
}

bool CameraQueue::takeNext(std::unique_lock<std::mutex>&, std::function<void()>& task,
                           std::optional<QImage>& frame) {
  if (!tasks_.empty()) {
    task = std::move(tasks_.front());
    tasks_.pop_front();
    return true;
  }
  if (frame_) {
    frame = std::move(frame_);
    // Moving out of an optional leaves it engaged, so without this reset the next call would take
    // the same slot again.
    frame_.reset();
    ++taken_;
    return true;
  }
  return false;
}

void CameraQueue::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    std::function<void()> task;
    std::optional<QImage> frame;
    // The predicate itself takes the item while the mutex is held, so waking and taking are one
    // step. `closing_` is tested first: a closing queue takes nothing more.
    wake_.wait(lock, [&] { return closing_ || takeNext(lock, task, frame); });
    if (closing_) return;
    lock.unlock();
    if (task) {
      task();
    } else if (frame && onFrame_) {
      onFrame_(*frame);
    }
    // What the item captured goes before the lock is taken again.
    task = nullptr;
    frame.reset();
    lock.lock();
  }
}

bool CameraQueue::runPending() {
  if (mode_ != Mode::manual) return false;
  bool ran = false;
  for (;;) {
    std::function<void()> task;
    std::optional<QImage> frame;
    {
      std::unique_lock lock(mutex_);
      if (closing_ || !takeNext(lock, task, frame)) return ran;
    }
    ran = true;
    if (task) {
      task();
    } else if (frame && onFrame_) {
      onFrame_(*frame);
    }
  }
}

std::uint64_t CameraQueue::framesTaken() const {
  std::lock_guard lock(mutex_);
  return taken_;
}

std::uint64_t CameraQueue::framesDropped() const {
  std::lock_guard lock(mutex_);
  return dropped_;
}

}  // namespace vamsu::camera
