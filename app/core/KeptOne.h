#pragma once

#include <atomic>
#include <memory>

namespace vamsu::app {

// One object kept between uses, for whichever thread comes next: a use
// takes it (or makes a new one while another use holds it) and gives it
// back when done, unless `Keep` finds it not worth its memory. Of two uses
// at the same time the one that ends last is kept.
//
// For the buffers a long study is read into: tens of megabytes that a read
// would otherwise take as the system's fresh pages, each first touch a
// fault, every time another device changes the study.
template <typename T, typename Keep>
class KeptOne {
 public:
  KeptOne() : item_(shelf_.exchange(nullptr)) {
    if (!item_) item_ = std::make_unique<T>();
  }
  ~KeptOne() {
    if (Keep{}(*item_)) delete shelf_.exchange(item_.release());
  }
  KeptOne(const KeptOne&) = delete;
  KeptOne& operator=(const KeptOne&) = delete;

  T& operator*() { return *item_; }
  T* operator->() { return item_.get(); }

 private:
  static inline std::atomic<T*> shelf_{nullptr};
  std::unique_ptr<T> item_;
};

}  // namespace vamsu::app
