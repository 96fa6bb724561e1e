#pragma once

#include <cstddef>

namespace vamsu {

// Asks the kernel to back the whole 2 MB pages inside [begin, begin + bytes)
// with large pages when they are first touched. Memory that a process fills
// for the first time costs one fault per 4 KB page otherwise, and on a
// virtual machine each fault is dear: reading a long study touches tens of
// megabytes at once. Best effort; nothing changes where the system keeps
// large pages off.
void adviseLargePages(void* begin, std::size_t bytes);

}  // namespace vamsu
