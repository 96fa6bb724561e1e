#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "app/core/Future.h"

namespace vamsu::app {

// The steps that the listeners of a signal start, for the signal's sender to
// wait on. A sender that may go on only once what follows from its news is
// done hands one to its signal, as Qt hands the listeners of an
// authentication request the authenticator to fill in; each listener, called
// at once on the same thread, adds the step it started. The sender never
// learns who listened, so neither holds the other.
class WaitList {
 public:
  void add(Future<Done> step) { steps_.push_back(std::move(step)); }

  // Done once every step added so far has settled, failed or not: a
  // listener's failure is its own business.
  Future<Done> settled() const {
    Future<Done> all;
    if (steps_.empty()) {
      all.complete(Done{});
      return all;
    }
    auto left = std::make_shared<std::size_t>(steps_.size());
    for (const Future<Done>& step : steps_) {
      step.listen([all, left](const Done*, std::exception_ptr) {
        if (--*left == 0) all.complete(Done{});
      });
    }
    return all;
  }

 private:
  std::vector<Future<Done>> steps_;
};

}  // namespace vamsu::app
