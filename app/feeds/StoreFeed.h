#pragma once

namespace vamsu::app {

// A feed that carries the store's state to some surface outside the app
// while the root lives: attached at start, detached at tear-down.
class StoreFeed {
 public:
  virtual ~StoreFeed() = default;
  virtual void attach() = 0;
  virtual void detach() = 0;
};

}  // namespace vamsu::app
