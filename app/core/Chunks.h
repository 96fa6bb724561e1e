#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <functional>
#include <vector>

namespace vamsu::app {

// Rows of a table read on one thread before others help.
inline constexpr std::size_t kRowsPerSlice = 4096;

namespace detail {
// The cores work is shared out over: all but one, which stays the UI
// thread's while years of rows are read, so that a frame or a timer never
// waits for a core. The other work of the process (the pool's reads of the
// other tables) still runs beside it.
std::size_t sharedCores();
// Runs slice(0) on the calling thread and every other slice on a helper
// thread of its own; returns when all have ended.
void runSlices(std::size_t slices, const std::function<void(std::size_t)>& slice);
}  // namespace detail

// Runs `work(begin, end)` over [0, count) in slices of at least `least`
// items, side by side on all cores but one (`sharedCores`): the calling
// thread takes the first slice. Every slice ends before it returns;
// an exception leaves from the slice that comes first, so a failure is the
// one a single pass in order would have met first. Meant for pure work on
// long lists (reading years of rows) where memory being touched for the
// first time, not arithmetic, sets the pace.
template <typename Work>
void inChunks(std::size_t count, std::size_t least, const Work& work) {
  const std::size_t slices =
      std::max<std::size_t>(1, std::min(detail::sharedCores(), count / std::max<std::size_t>(least, 1)));
  if (slices <= 1) {
    work(std::size_t{0}, count);
    return;
  }
  std::vector<std::exception_ptr> failures(slices);
  detail::runSlices(slices, [&](std::size_t k) {
    try {
      work(count * k / slices, count * (k + 1) / slices);
    } catch (...) {
      failures[k] = std::current_exception();
    }
  });
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

}  // namespace vamsu::app
