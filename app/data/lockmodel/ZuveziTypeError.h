#pragma once

#include <stdexcept>

namespace vamsu::app {

// A value of the wrong kind in a map from the lock core, where the reader
// cannot fall back to a default.
class ZuveziTypeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace vamsu::app
