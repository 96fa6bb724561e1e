#pragma once

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

#include "tests/lock/core/RecordingPlanning.h"
#include "tests/support/FakeBootClock.h"
#include "tests/support/FakeTime.h"
#include "lock/core/ZuveziCore.h"

namespace vamsu::lock {

inline void PrintTo(const IdAndName& value, std::ostream* out) {
  *out << "(" << value.id.value_or("<none>") << ", " << value.name.value_or("<none>") << ")";
}

namespace testing {

// An engine over a preferences file in a fresh folder, with a wall clock and
// a boot clock that the test moves by hand, and a planning that records what
// the engine asks of it.
class CoreFixture : public ::testing::Test {
 protected:
  static constexpr std::int64_t kStartMicros = 1'700'000'000'000'000;  // 2023-11-14 22:13:20 UTC

  CoreFixture() { core.setPlanning(&planning); }

  QTemporaryDir dir;
  vamsu::testing::FakeTime wall{kStartMicros};
  vamsu::testing::FakeBootClock boot{"boot-1", 1000.0};
  RecordingPlanning planning;
  ZuveziCore core{dir.filePath("groep.json"), wall, boot};

  void setWallSeconds(double seconds) {
    wall.setMicros(static_cast<std::int64_t>(seconds * 1e6));
  }
};

}  // namespace testing
}  // namespace vamsu::lock
