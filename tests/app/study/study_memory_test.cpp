#include <QDateTime>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "app/data/study/FileStorage.h"
#include "app/data/study/StudyFile.h"
#include "app/data/study/StudyParse.h"
#include "app/data/study/StudyTime.h"
#include "platform/files/FileSystem.h"
#include "platform/json/Json.h"
#include "tests/app/study/StudyTestSupport.h"

// The blocks of at least `threshold` bytes the program asks for while a
// `LargeBlocks` lives: what a read or a backup of a long study holds at
// once shows there, whatever it is held in.
namespace {

std::atomic<std::size_t> threshold{0};  // 0: nothing is noted
std::atomic<std::size_t> noted{0};
std::array<std::atomic<std::size_t>, 64> sizes{};

void note(std::size_t size) {
  const std::size_t least = threshold.load(std::memory_order_relaxed);
  if (least == 0 || size < least) return;
  const std::size_t at = noted.fetch_add(1);
  if (at < sizes.size()) sizes[at] = size;
}

class LargeBlocks {
 public:
  explicit LargeBlocks(std::size_t least) {
    noted = 0;
    threshold = least;
  }
  ~LargeBlocks() { threshold = 0; }
  std::vector<std::size_t> sizes() const {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < std::min(noted.load(), ::sizes.size()); ++i) out.push_back(::sizes[i]);
    return out;
  }
};

}  // namespace

// Every other form of `new` goes through these two.
void* operator new(std::size_t size) {
  note(size);
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace vamsu::app {
namespace {

using testing::readText;
using testing::writeText;

// Some megabytes of study sessions after the mailbox's table.
Study longStudy() {
  Study study;
  study.put("courses", Rows{makeRow(Json{{"id", "c1"}, {"name", "Wiskunde"}, {"weekly_goal", 6.0}})});
  study.put("postbus", Rows{makeRow(Json{{"server", "https://x"}, {"secret", "geheim"}})});
  Rows sessions;
  for (int i = 0; i < 25'000; ++i) {
    sessions.push_back(makeRow(Json{{"id", "s" + std::to_string(i)}, {"course_id", "c1"},
                                    {"started_at", "2024-06-10T10:00:00.000Z"}, {"minutes", 25 + i % 60},
                                    {"focus", 0.5 + i % 7}}));
  }
  study.put("study_sessions", sessions);
  return study;
}

TEST(StudyMemory, ALongStudyIsReadBesideItsBytesInNothingOfTheirSize) {
  const std::string text = encodeStudy(longStudy());
  ASSERT_GT(text.size(), 4'000'000u);
  std::vector<std::size_t> blocks;
  Study read;
  {
    const LargeBlocks watch(text.size());
    read = parseStudyBytes(text);
    blocks = watch.sizes();
  }
  // Parsed whole, simdjson's buffers alone took several times the bytes.
  EXPECT_EQ(blocks, std::vector<std::size_t>());
  EXPECT_EQ(encodeStudy(read), text);
}

TEST(StudyMemory, ALongStudysBackupHoldsNothingOfItsSize) {
  QTemporaryDir dir;
  const QString file = dir.filePath("vamsu.json");
  const QString backups = dir.filePath("Back-ups");
  std::int64_t day = 1'718'000'000'000'000;  // 2024-06-10
  Study without = longStudy();
  without.removeTable("postbus");
  for (const bool mailbox : {false, true}) {
    SCOPED_TRACE(mailbox ? "with the mailbox" : "without the mailbox");
    const std::string text = encodeStudy(mailbox ? longStudy() : without);
    ASSERT_GT(text.size(), 4'000'000u);
    writeText(file, text);
    std::vector<std::size_t> blocks;
    {
      const LargeBlocks watch(text.size() / 8);
      rotateBackups(FileSystem::real(), backups, file, day);
      blocks = watch.sizes();
    }
    // Read and written a piece at a time: not even the file's bytes are
    // held whole.
    EXPECT_EQ(blocks, std::vector<std::size_t>());
    const QString backup = backups + "/vamsu-" + dbDate(QDateTime::fromMSecsSinceEpoch(day / 1000).date()) + ".json";
    const std::string kept = readText(backup);
    EXPECT_EQ(kept, encodeStudy(without));
    day += 86'400'000'000;
  }
}

}  // namespace
}  // namespace vamsu::app
