#pragma once

#include <QImage>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace vamsu::camera {

// One serial worker for a camera: work items run one at a time in the order
// they were posted, and camera frames wait in a mailbox of one slot, where a
// newer frame replaces one not taken yet. A frame that arrives while a slow
// step runs is therefore dropped instead of queued, and the next step always
// sees the newest picture. Waiting work items go before a waiting frame.
//
// In manual mode nothing runs by itself: `runPending` runs what waits on the
// calling thread, so tests step the camera by hand.
class CameraQueue {
 public:
  using FrameHandler = std::function<void(const QImage& frame)>;
  enum class Mode { thread, manual };

  CameraQueue(std::string label, FrameHandler onFrame, Mode mode = Mode::thread);
  CameraQueue(const CameraQueue&) = delete;
  CameraQueue& operator=(const CameraQueue&) = delete;
  // Lets the item that runs finish, drops what waits and joins the worker.
  ~CameraQueue();

  const std::string& label() const { return label_; }

  // Both are safe from any thread.
  void post(std::function<void()> task);
  void offer(QImage frame);

  // Manual mode: runs the waiting items, then the waiting frame. Returns
  // whether anything ran.
  bool runPending();

  // Frames handed to the handler, and frames replaced before they were taken.
  std::uint64_t framesTaken() const;
  std::uint64_t framesDropped() const;

 private:
  void work();
  // Takes the next thing to run under the lock: an item, else a frame.
  bool takeNext(std::unique_lock<std::mutex>& lock, std::function<void()>& task,
                std::optional<QImage>& frame);

  const std::string label_;
  const FrameHandler onFrame_;
  const Mode mode_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  std::optional<QImage> frame_;
  std::uint64_t taken_ = 0;
  std::uint64_t dropped_ = 0;
  bool closing_ = false;
  std::thread worker_;
};

}  // namespace vamsu::camera
