#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/memory/HeapTuning.h"

// The pool hands memory back on whichever of its threads runs out of work,
// so several can do so at the same moment, before anything else has touched
// the C library's heaps (the very first in a process whose heaps are a
// sanitizer's).
namespace vamsu {
namespace {

TEST(GiveBack, ManyThreadsGivingMemoryBackAtOnceAsTheFirstThingTheyDo) {
  constexpr int kThreads = 8;
  std::atomic<int> ready = 0;
  std::atomic<bool> go = false;
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&] {
      ready.fetch_add(1);
      while (!go.load()) std::this_thread::yield();
      giveBackFreeMemory();
    });
  }
  while (ready.load() < kThreads) std::this_thread::yield();
  go = true;
  for (auto& t : threads) t.join();
  // Given back again with every heap in use: nothing held is touched.
  std::vector<int> held(1 << 16, 7);
  giveBackFreeMemory();
  EXPECT_EQ(held.back(), 7);
}

}  // namespace
}  // namespace vamsu
