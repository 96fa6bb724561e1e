#include "platform/memory/HeapTuning.h"

#include <QString>
#include <QtGlobal>

#include <malloc.h>

#include <atomic>
#include <mutex>

namespace vamsu {

namespace {
// Under a sanitizer the heaps are the sanitizer's, and the C library's own
// are never set up: its trim then sets them up on first use, unguarded, and
// two pool threads trimming at once read each other's half-made bins.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kCLibraryHeaps = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool kCLibraryHeaps = false;
#else
constexpr bool kCLibraryHeaps = true;
#endif
#else
constexpr bool kCLibraryHeaps = true;
#endif

// While the app starts: a heap grows in steps of this much, and a thread's
// heap (one mapping of 64 MB) is made ready whole at its first block.
constexpr int kStartRoom = 64 << 20;
// While the app starts: above a thread's heap, so nothing is handed back
// block by block while a long study is built and let go of.
constexpr int kStartKept = 256 << 20;
// From the first give-back on: the free room a heap keeps at its top, and
// the free room at its top beyond which a freed block hands the rest back.
constexpr int kRoom = 512 << 10;
constexpr int kKept = 2 << 20;

std::atomic<bool> tunedForStart = false;
}  // namespace

bool heapsTuned() {
  static const bool on =
      kCLibraryHeaps && qEnvironmentVariable("TIRLU_HEAP_TUNING") != QLatin1String("0");
  return on;
}

void tuneHeaps() {
  if (!heapsTuned()) return;
  (void)::mallopt(M_TOP_PAD, kStartRoom);
  (void)::mallopt(M_MXFAST, 0);
  (void)::mallopt(M_TRIM_THRESHOLD, kStartKept);
  tunedForStart = true;
}

void giveBackFreeMemory() {
  // The start's settings end here, once; a process that kept the C
  // library's own settings keeps them.
  static std::once_flag startEnded;
  if (tunedForStart) {
    std::call_once(startEnded, [] {
      (void)::mallopt(M_TOP_PAD, kRoom);
      (void)::mallopt(M_TRIM_THRESHOLD, kKept);
    });
  }
  if (kCLibraryHeaps) (void)::malloc_trim(0);
}

}  // namespace vamsu
