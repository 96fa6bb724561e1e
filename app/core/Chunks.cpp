#include "app/core/Chunks.h"

#include <sys/resource.h>
#include <unistd.h>

namespace vamsu::app::detail {

void runSlices(std::size_t slices, const std::function<void(std::size_t)>& slice) {
  std::vector<std::jthread> helpers;
  helpers.reserve(slices - 1);
  for (std::size_t k = 1; k < slices; ++k) {
    helpers.emplace_back([&slice, k] {
      // The helpers take every core, the UI thread's too: a little less
      // weight lets the scheduler hand the UI thread its core back as soon
      // as it wakes, so a frame or a timer is not kept waiting.
      (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 5);
      slice(k);
    });
  }
  slice(0);
}

}  // namespace vamsu::app::detail
