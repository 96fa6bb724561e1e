#include "platform/memory/HeapTuning.h"

#include <QString>
#include <QtGlobal>

#include <malloc.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>

#include "platform/memory/LargePages.h"

namespace vamsu {

namespace {
// Reading years of rows takes some tens of megabytes per core.
constexpr int kRoom = 64 << 20;
// Above the largest heap of a thread (64 MB), below what a long study holds.
constexpr int kKept = 256 << 20;
// The C library's heap for a thread is one mapping of this size, aligned to
// it (twice the largest threshold for blocks of their own, on 64 bits).
constexpr std::uintptr_t kThreadHeap = std::uintptr_t{64} << 20;
// Blocks below the threshold for a mapping of their own come from the heap.
constexpr std::size_t kStep = 64 << 10;

std::uintptr_t breakNow() { return reinterpret_cast<std::uintptr_t>(::sbrk(0)); }

// Whether [base, base + kThreadHeap) is one heap of the C library's: the
// private, nameless mappings there begin at `base` and end at its end, with
// nothing else in between. Anything else (the main heap, a library, a
// thread's stack) is never advised.
bool isThreadHeap(std::uintptr_t base) {
  std::FILE* maps = std::fopen("/proc/self/maps", "re");
  if (!maps) return false;
  const std::uintptr_t end = base + kThreadHeap;
  std::uintptr_t covered = base;
  bool fits = true;
  std::array<char, 512> line{};
  while (fits && std::fgets(line.data(), static_cast<int>(line.size()), maps)) {
    unsigned long from = 0, to = 0, offset = 0, inode = 0;
    char perms[5] = {};
    char device[16] = {};
    int named = 0;
    if (std::sscanf(line.data(), "%lx-%lx %4s %lx %15s %lu %n", &from, &to, perms, &offset, device, &inode, &named) <
        6) {
      continue;
    }
    if (to <= base || from >= end) continue;
    const bool nameless = line[static_cast<std::size_t>(named)] == '\n' || line[static_cast<std::size_t>(named)] == '\0';
    fits = from == covered && to <= end && inode == 0 && perms[3] == 'p' && nameless;
    covered = to;
  }
  std::fclose(maps);
  return fits && covered == end;
}
}  // namespace

bool heapsTuned() {
  static const bool on = qEnvironmentVariable("TIRLU_HEAP_TUNING") != QLatin1String("0");
  return on;
}

void tuneHeaps() {
  if (!heapsTuned()) return;
  (void)::mallopt(M_TOP_PAD, kRoom);
  (void)::mallopt(M_MXFAST, 0);
  (void)::mallopt(M_TRIM_THRESHOLD, kKept);
  // The main heap takes its next step now, so that the large-page advice
  // comes before a byte of the new room is touched: the UI thread builds
  // its windows and the store's lists in it.
  const std::uintptr_t before = breakNow();
  std::array<void*, 64> probes{};
  std::size_t made = 0;
  while (made < probes.size() && breakNow() == before) probes[made++] = ::malloc(kStep);
  const std::uintptr_t after = breakNow();
  if (made > 0 && after > before) {
    const auto from = reinterpret_cast<std::uintptr_t>(probes[made - 1]);
    if (from < after) adviseLargePages(probes[made - 1], after - from);
  }
  for (std::size_t i = 0; i < made; ++i) ::free(probes[i]);
}

void giveBackFreeMemory() { (void)::malloc_trim(0); }

void adviseThreadHeap() {
  if (!heapsTuned()) return;
  thread_local bool advised = false;
  if (advised) return;
  advised = true;
  void* probe = ::malloc(16);
  const auto at = reinterpret_cast<std::uintptr_t>(probe);
  ::free(probe);
  const std::uintptr_t base = at & ~(kThreadHeap - 1);
  if (probe && isThreadHeap(base)) adviseLargePages(reinterpret_cast<void*>(base), kThreadHeap);
}

}  // namespace vamsu
