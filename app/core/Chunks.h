#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <functional>
#include <initializer_list>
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
// Runs `piece(p)` for every p in [0, pieces) on the calling thread and on
// up to `helpers` threads of the app's pool, each thread taking the next
// piece as it finishes one; returns when every piece has ended. A helper
// that starts after the last piece was taken does nothing, so a busy pool
// only means that the calling thread does more.
void runPieces(std::size_t pieces, std::size_t helpers, const std::function<void(std::size_t)>& piece);
}  // namespace detail

// Runs `work(begin, end)` over [0, count) side by side on all cores but one
// (`sharedCores`), on as many threads as there are slices of at least
// `least` items: the calling thread is one of them, the others are the app
// pool's (`AppPool`). The items go out in
// pieces of a few per thread, each thread taking the next piece as it
// finishes one, so that a core held back (by the rest of the machine, or
// by memory it touches for the first time, which on a virtual machine is
// slow and uneven) takes fewer. Every piece ends before it returns; an
// exception leaves from the piece that comes first, so a failure is the one
// a single pass in order would have met first. Meant for pure work on long
// lists (reading years of rows) where memory being touched for the first
// time, not arithmetic, sets the pace.
template <typename Work>
void inChunks(std::size_t count, std::size_t least, const Work& work) {
  const std::size_t slices =
      std::max<std::size_t>(1, std::min(detail::sharedCores(), count / std::max<std::size_t>(least, 1)));
  if (slices <= 1) {
    work(std::size_t{0}, count);
    return;
  }
  constexpr std::size_t kPiecesPerSlice = 8;
  const std::size_t pieces = std::min(count, slices * kPiecesPerSlice);
  std::vector<std::exception_ptr> failures(pieces);
  detail::runPieces(pieces, slices - 1, [&](std::size_t p) {
    try {
      work(count * p / pieces, count * (p + 1) / pieces);
    } catch (...) {
      failures[p] = std::current_exception();
    }
  });
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

}  // namespace vamsu::app
