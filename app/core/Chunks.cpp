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

namespace vamsu::app {

namespace {

std::atomic<int>& touching() {
  static std::atomic<int> on = qEnvironmentVariable("TIRLU_TOUCH_FRESH") == QLatin1String("0") ? 0 : 1;
  return on;
}

}  // namespace

bool touchingFresh() { return touching().load(std::memory_order_relaxed) != 0; }

void setTouchingFresh(bool on) { touching() = on ? 1 : 0; }

void touchFresh(std::initializer_list<FreshMemory> stretches) {
  if (!touchingFresh()) return;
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
