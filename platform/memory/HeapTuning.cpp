#include "platform/memory/HeapTuning.h"

#include <malloc.h>

namespace vamsu {

namespace {
// Reading years of rows takes some tens of megabytes per core.
constexpr int kRoom = 64 << 20;
// Above the largest heap of a thread (64 MB), below what a long study holds.
constexpr int kKept = 256 << 20;
}  // namespace

void tuneHeaps() {
  (void)::mallopt(M_TOP_PAD, kRoom);
  (void)::mallopt(M_MXFAST, 0);
  (void)::mallopt(M_TRIM_THRESHOLD, kKept);
}

}  // namespace vamsu
