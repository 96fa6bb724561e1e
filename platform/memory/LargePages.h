#pragma once

#include <cstddef>
#include <vector>

namespace vamsu {

// Asks the kernel to back the whole 2 MB pages inside [begin, begin + bytes)
// with large pages when they are first touched. Memory that a process fills
// for the first time costs one fault per 4 KB page otherwise, and on a
// virtual machine each fault is dear: reading a long study touches tens of
// megabytes at once. Best effort; nothing changes where the system keeps
// large pages off. For buffers that are let go of whole (a file's bytes, a
// parser's buffers, a list), not for a heap's own room: the advice stays
// with the addresses, and a large page partly in use stays whole.
void adviseLargePages(void* begin, std::size_t bytes);

// `count` value-initialised elements in storage that asked for large pages
// before it was first touched: the elements are made one after the other,
// and a list of years of rows is megabytes of new pages. (The ten-year
// study's store lists were read in a new process in 193 ms, 204 ms
// without.)
template <typename T>
std::vector<T> largeVector(std::size_t count) {
  std::vector<T> out;
  out.reserve(count);
  adviseLargePages(out.data(), count * sizeof(T));
  out.resize(count);
  return out;
}

}  // namespace vamsu
