#include "platform/memory/HeapTuning.h"

#include <malloc.h>

namespace vamsu {

namespace {
// Reading years of rows takes some tens of megabytes per core.
constexpr int kRoom = 64 << 20;
}  // namespace

void tuneHeaps() {
  (void)::mallopt(M_TOP_PAD, kRoom);
  (void)::mallopt(M_MXFAST, 0);
}

}  // namespace vamsu
