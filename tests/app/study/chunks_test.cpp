#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/core/Chunks.h"

// Long lists shared out over the cores by helper threads that stay between
// runs: every item once, whoever else is sharing out work at the time.
namespace vamsu::app {
namespace {

// How often each item of [0, count) was visited.
std::vector<int> visits(std::size_t count, std::size_t least) {
  std::vector<std::atomic<int>> seen(count);
  inChunks(count, least, [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) seen[i].fetch_add(1);
  });
  std::vector<int> out;
  for (const auto& n : seen) out.push_back(n.load());
  return out;
}

bool eachOnce(const std::vector<int>& seen) {
  for (const int n : seen) {
    if (n != 1) return false;
  }
  return true;
}

TEST(Chunks, EveryItemOnceRunAfterRun) {
  for (int round = 0; round < 50; ++round) {
    for (const std::size_t count : {0u, 1u, 2u, 7u, 9u, 64u, 1000u}) {
      ASSERT_TRUE(eachOnce(visits(count, 1))) << count << " in round " << round;
    }
  }
  ASSERT_TRUE(eachOnce(visits(3 * kRowsPerSlice + 1, kRowsPerSlice)));
}

TEST(Chunks, RunsAtTheSameTimeAndWithinEachOtherAllEnd) {
  std::atomic<int> wrong = 0;
  {
    std::vector<std::jthread> callers;
    for (int c = 0; c < 3; ++c) {
      callers.emplace_back([&] {
        for (int round = 0; round < 100; ++round) {
          if (!eachOnce(visits(16 + static_cast<std::size_t>(round), 1))) ++wrong;
        }
      });
    }
  }
  EXPECT_EQ(wrong.load(), 0);

  // A slice that shares out work of its own.
  std::vector<std::atomic<int>> seen(8 * 8);
  inChunks(8, 1, [&](std::size_t from, std::size_t to) {
    for (std::size_t outer = from; outer < to; ++outer) {
      inChunks(8, 1, [&](std::size_t a, std::size_t b) {
        for (std::size_t inner = a; inner < b; ++inner) seen[outer * 8 + inner].fetch_add(1);
      });
    }
  });
  for (const auto& n : seen) EXPECT_EQ(n.load(), 1);
}

TEST(Chunks, TheFailureASinglePassMeetsFirstLeaves) {
  const std::size_t count = 64;
  try {
    inChunks(count, 1, [&](std::size_t from, std::size_t to) {
      for (std::size_t i = from; i < to; ++i) {
        if (i == 40 || i == 63) throw std::runtime_error(std::to_string(i));
      }
    });
    ADD_FAILURE() << "no failure";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "40");
  }
  // The helpers are still there for the next run.
  EXPECT_TRUE(eachOnce(visits(count, 1)));
}

// A thread held back takes fewer items: while the calling thread waits in
// its first piece, the helpers take every other item, where slices fixed in
// advance would leave the caller a seventh of them.
TEST(Chunks, AThreadHeldBackTakesFewerItems) {
  if (detail::sharedCores() < 2) GTEST_SKIP() << "one core to share";
  const std::size_t count = 1000;
  const auto caller = std::this_thread::get_id();
  std::atomic<std::size_t> doneByOthers = 0;
  std::size_t doneByCaller = 0;
  bool waited = false;
  inChunks(count, 1, [&](std::size_t from, std::size_t to) {
    if (std::this_thread::get_id() != caller) {
      doneByOthers += to - from;
      return;
    }
    if (!waited) {
      // Until the helpers took every other piece, however long they take to
      // start on a busy machine.
      waited = true;
      while (doneByOthers.load() < count - (to - from)) std::this_thread::yield();
    }
    doneByCaller += to - from;
  });
  EXPECT_EQ(doneByCaller + doneByOthers.load(), count);
  EXPECT_LE(doneByCaller, count / (2 * detail::sharedCores()));
}

}  // namespace
}  // namespace vamsu::app
