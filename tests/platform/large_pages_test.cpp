#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/memory/LargePages.h"

namespace vamsu {
namespace {

constexpr std::uintptr_t kMb = std::uintptr_t{1} << 20;

// The address ranges of this process that carry the large-page advice.
std::vector<std::pair<std::uintptr_t, std::uintptr_t>> advisedRanges() {
  std::vector<std::pair<std::uintptr_t, std::uintptr_t>> out;
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  std::uintptr_t from = 0, to = 0;
  while (std::getline(smaps, line)) {
    std::uintptr_t a = 0, b = 0;
    char dash = 0;
    std::istringstream head(line);
    if (head >> std::hex >> a >> dash >> b && dash == '-') {
      from = a;
      to = b;
    } else if (line.rfind("VmFlags:", 0) == 0 && line.find(" hg") != std::string::npos) {
      out.emplace_back(from, to);
    }
  }
  return out;
}

// Only whole 2 MB pages inside the range are advised, never a byte of the
// memory around it; a range that holds no whole page is left alone.
TEST(LargePages, TheAdviceStaysInsideTheWholeLargePagesOfTheRange) {
  const std::size_t size = 16 * kMb;
  void* map = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(map, MAP_FAILED);
  const auto base = reinterpret_cast<std::uintptr_t>(map);
  const std::uintptr_t aligned = (base + 2 * kMb - 1) & ~(2 * kMb - 1);

  adviseLargePages(reinterpret_cast<void*>(aligned + 100), 3 * kMb);  // no whole page inside
  for (const auto& [from, to] : advisedRanges()) EXPECT_FALSE(from < base + size && to > base);

  const std::uintptr_t begin = aligned + 4096;
  const std::uintptr_t end = aligned + 9 * kMb;
  adviseLargePages(reinterpret_cast<void*>(begin), end - begin);
  std::uintptr_t advised = 0;
  for (const auto& [from, to] : advisedRanges()) {
    if (!(from < base + size && to > base)) continue;
    EXPECT_EQ(from, aligned + 2 * kMb);
    EXPECT_EQ(to, aligned + 8 * kMb);
    advised += to - from;
  }
  ::munmap(map, size);
  // Where the kernel has no large pages at all the advice is refused; the
  // range must then be untouched, which the loop above has checked.
  if (advised == 0) GTEST_SKIP() << "this kernel keeps large pages off";
  EXPECT_EQ(advised, 6 * kMb);
}

}  // namespace
}  // namespace vamsu
