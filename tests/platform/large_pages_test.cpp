#include <gtest/gtest.h>

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/memory/HeapTuning.h"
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

bool advised(std::uintptr_t at) {
  for (const auto& [from, to] : advisedRanges()) {
    if (at >= from && at < to) return true;
  }
  return false;
}

bool largePagesOff() {
  std::ifstream mode("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string text((std::istreambuf_iterator<char>(mode)), std::istreambuf_iterator<char>());
  return text.empty() || text.find("[never]") != std::string::npos;
}

// A helper thread's whole heap asks for large pages, and nothing outside it
// does: not another mapping, and nothing when the caller is on the main heap.
TEST(HeapTuning, AThreadsOwnHeapAsksForLargePagesAndNothingElse) {
  if (largePagesOff()) GTEST_SKIP() << "this kernel keeps large pages off";
  const auto before = advisedRanges();
  adviseThreadHeap();  // the test's main thread: the main heap
  EXPECT_EQ(advisedRanges(), before);

  std::uintptr_t block = 0;
  std::thread([&] {
    adviseThreadHeap();
    void* probe = std::malloc(4096);
    block = reinterpret_cast<std::uintptr_t>(probe);
    std::free(probe);
  }).join();
  const std::uintptr_t heap = block & ~(64 * kMb - 1);
  std::uintptr_t inside = 0;
  for (const auto& [from, to] : advisedRanges()) {
    if (std::find(before.begin(), before.end(), std::make_pair(from, to)) != before.end()) continue;
    EXPECT_GE(from, heap);
    EXPECT_LE(to, heap + 64 * kMb);
    inside += to - from;
  }
  EXPECT_EQ(inside, 64 * kMb);
}

// Right after the tuning, at the start of a process, the room the main
// heap grows into asks for large pages: blocks of the UI thread land there.
TEST(HeapTuning, TheMainHeapsNewRoomAsksForLargePages) {
  if (largePagesOff()) GTEST_SKIP() << "this kernel keeps large pages off";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        tuneHeaps();
        std::vector<void*> blocks;
        bool landed = false;
        for (int i = 0; i < 4096 && !landed; ++i) {
          blocks.push_back(std::malloc(1024));
          landed = advised(reinterpret_cast<std::uintptr_t>(blocks.back()));
        }
        for (void* b : blocks) std::free(b);
        std::exit(landed ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vamsu
