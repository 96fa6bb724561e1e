#include "app/core/Chunks.h"

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "app/core/AppPool.h"

namespace vamsu::app::detail {

std::size_t sharedCores() { return AppPool::size(); }

void runPieces(std::size_t pieces, std::size_t helpers, const std::function<void(std::size_t)>& piece) {
  // Shared with the helpers, which may start after this call returned: by
  // then every piece is taken and they leave without touching `piece`.
  struct Run {
    std::atomic<std::size_t> next = 0;
    std::size_t pieces = 0;
    const std::function<void(std::size_t)>* piece = nullptr;
    std::mutex mutex;
    std::condition_variable idle;
    std::size_t working = 0;
    bool closed = false;
  };
  auto run = std::make_shared<Run>();
  run->pieces = pieces;
  run->piece = &piece;
  const auto take = [](Run& r) {
    for (std::size_t p = r.next.fetch_add(1, std::memory_order_relaxed); p < r.pieces;
         p = r.next.fetch_add(1, std::memory_order_relaxed)) {
      (*r.piece)(p);
    }
  };
  for (std::size_t k = 0; k < helpers; ++k) {
    AppPool::start([run, take] {
      {
        std::lock_guard<std::mutex> lock(run->mutex);
        if (run->closed) return;
        ++run->working;
      }
      take(*run);
      std::lock_guard<std::mutex> lock(run->mutex);
      if (--run->working == 0) run->idle.notify_all();
    });
  }
  take(*run);
  // Every piece is taken; the helpers still inside one finish it.
  std::unique_lock<std::mutex> lock(run->mutex);
  run->closed = true;
  run->idle.wait(lock, [&] { return run->working == 0; });
}

}  // namespace vamsu::app::detail
