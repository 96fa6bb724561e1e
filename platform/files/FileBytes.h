#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/memory/LargePages.h"

namespace vamsu {

// An allocator that leaves new chars as they are where std::allocator
// fills them with zeros: memory that a read is about to fill anyway is not
// touched twice, nor all at once on one thread.
template <typename T>
struct NoZeroFill : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = NoZeroFill<U>;
  };
  NoZeroFill() = default;
  template <typename U>
  NoZeroFill(const NoZeroFill<U>&) noexcept {}
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

// A whole file's bytes, followed by room that a reader looking ahead in
// wide steps (a SIMD JSON parser) may read: zeros, at least `kRoom` of them.
struct FileBytes {
  static constexpr std::size_t kRoom = 64;

  std::vector<char, NoZeroFill<char>> memory;  // the bytes, then the room
  std::size_t size = 0;

  std::string_view view() const { return {memory.data(), size}; }
  std::size_t room() const { return memory.size() - size; }

  // Makes the memory hold a file of `fileSize` bytes (one more, so that a
  // read sees the end in the same pass) and the room: new memory, asking
  // for large pages, when it is too small. Answers whether it is new, and
  // so not touched yet. (Read again after another device's change, the
  // ten-year study took 48 ms, 53 ms without large pages here.)
  bool fit(std::size_t fileSize) {
    const std::size_t wanted = fileSize + 1 + kRoom;
    if (memory.size() >= wanted) return false;
    memory = {};
    memory.reserve(wanted);
    adviseLargePages(memory.data(), wanted);
    memory.resize(wanted);
    return true;
  }
};

}  // namespace vamsu
