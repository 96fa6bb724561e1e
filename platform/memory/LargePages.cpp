#include "platform/memory/LargePages.h"

#include <sys/mman.h>

#include <cstdint>

namespace vamsu {

void adviseLargePages(void* begin, std::size_t bytes) {
  constexpr std::uintptr_t kLarge = std::uintptr_t{2} << 20;
  const auto from = reinterpret_cast<std::uintptr_t>(begin);
  if (bytes < kLarge || from > UINTPTR_MAX - bytes) return;
  const std::uintptr_t first = (from + kLarge - 1) & ~(kLarge - 1);
  const std::uintptr_t end = (from + bytes) & ~(kLarge - 1);
  if (end <= first) return;
  // Only the pages wholly inside the range: an advice must not reach
  // memory that belongs to someone else.
  (void)::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

}  // namespace vamsu
