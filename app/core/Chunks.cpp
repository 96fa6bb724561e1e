#include "app/core/Chunks.h"

#include <sys/resource.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/memory/HeapTuning.h"

namespace vamsu::app::detail {
namespace {

// The helpers share the cores with the pool's other work: a little less
// weight lets the scheduler hand the UI thread a core as soon as it wakes,
// so a frame or a timer is not kept waiting.
//
// Each helper also fills megabytes of its own heap with every long study:
// that heap asks for large pages before it does.
void startHelper() {
  (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 5);
  adviseThreadHeap();
}

// Helper threads that stay between runs. Starting seven threads took up to
// 4 ms before the last began its slice, longer than its slice; and a
// thread that stays keeps its allocator arena and cache warm, where a new
// one starts from whatever arena another thread left behind.
class Crew {
 public:
  // A helper that starts late still takes its slice of the run under way:
  // the run waits for it.
  explicit Crew(std::size_t helpers) : helpers_(helpers) {
    for (std::size_t k = 1; k <= helpers; ++k) std::thread([this, k] { serve(k); }).detach();
  }

  std::size_t helpers() const { return helpers_; }

  // False, with nothing run, while another thread has the crew.
  bool run(std::size_t slices, const std::function<void(std::size_t)>& slice) {
    std::unique_lock<std::mutex> mine(taken_, std::try_to_lock);
    if (!mine.owns_lock()) return false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      slice_ = &slice;
      slices_ = slices;
      pending_ = slices - 1;
      ++round_;
    }
    wake_.notify_all();
    slice(0);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return pending_ == 0; });
    slice_ = nullptr;
    return true;
  }

 private:
  void serve(std::size_t k) {
    startHelper();
    std::uint64_t seen = 0;
    for (;;) {
      const std::function<void(std::size_t)>* slice = nullptr;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return round_ != seen; });
        seen = round_;
        if (k >= slices_) continue;
        slice = slice_;
      }
      (*slice)(k);
      std::lock_guard<std::mutex> lock(mutex_);
      if (--pending_ == 0) done_.notify_one();
    }
  }

  std::mutex taken_;  // held for the whole of one run
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  const std::function<void(std::size_t)>* slice_ = nullptr;
  std::size_t slices_ = 0;
  std::size_t pending_ = 0;
  std::uint64_t round_ = 0;
  const std::size_t helpers_;
};

Crew& crew() {
  // Never destroyed: its threads wait for work until the process ends.
  static Crew* const shared = new Crew(sharedCores() - 1);
  return *shared;
}

}  // namespace

std::size_t sharedCores() {
  static const std::size_t cores = std::max(2u, std::thread::hardware_concurrency()) - 1;
  return cores;
}

void runSlices(std::size_t slices, const std::function<void(std::size_t)>& slice) {
  Crew& helpers = crew();
  if (slices - 1 <= helpers.helpers() && helpers.run(slices, slice)) return;
  // Another run has the crew (another study read at the same time, or a
  // slice that shares out work of its own): threads of this run's own.
  std::vector<std::jthread> own;
  own.reserve(slices - 1);
  for (std::size_t k = 1; k < slices; ++k) {
    own.emplace_back([&slice, k] {
      startHelper();
      slice(k);
    });
  }
  slice(0);
}

}  // namespace vamsu::app::detail

namespace vamsu::app {

void touchFresh(std::initializer_list<FreshMemory> stretches) {
  constexpr std::size_t kPage = 4096;
  std::size_t pages = 0;
  for (const FreshMemory& s : stretches) pages += s.bytes / kPage;
  // A slice of at least a megabyte is worth a helper's wake-up.
  inChunks(pages, 256, [&](std::size_t from, std::size_t to) {
    std::size_t first = 0;  // the stretch's first page, counted over all
    for (const FreshMemory& s : stretches) {
      const std::size_t count = s.bytes / kPage;
      auto* bytes = static_cast<volatile char*>(s.begin);
      for (std::size_t i = std::max(from, first); i < std::min(to, first + count); ++i) bytes[(i - first) * kPage] = 0;
      first += count;
    }
  });
}

}  // namespace vamsu::app
