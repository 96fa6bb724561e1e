#pragma once

#include <QDateTime>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <type_traits>

#include "tests/lock/core/RecordingPlanning.h"
#include "tests/support/FakeBootClock.h"
#include "tests/support/FakeTime.h"
#include "lock/core/ZuveziCore.h"

namespace vamsu::lock {

inline void PrintTo(const IdAndName& value, std::ostream* out) {
  *out << "(" << value.id.value_or("<none>") << ", " << value.name.value_or("<none>") << ")";
}

inline void PrintTo(const Outcome& outcome, std::ostream* out) {
  static constexpr const char* names[] = {"elsewhere", "started", "stopped", "wait", "locked",
                                          "released",  "onBreak", "undone",  "lockOn", "lockOff",
                                          "needsSetup", "refused", "choose", "resumed"};
  *out << names[outcome.value.index()];
  std::visit(
      [out](const auto& c) {
        using Case = std::decay_t<decltype(c)>;
        const auto course = [](const std::optional<std::string>& name) { return name.value_or("<none>"); };
        if constexpr (std::is_same_v<Case, Outcome::Stopped>) {
          *out << "(" << c.minutes << ", " << course(c.course) << ")";
        } else if constexpr (std::is_same_v<Case, Outcome::Wait>) {
          *out << "(" << c.seconds << ")";
        } else if constexpr (std::is_same_v<Case, Outcome::Locked>) {
          *out << "(" << c.minutes << ")";
        } else if constexpr (std::is_same_v<Case, Outcome::Released>) {
          *out << "(" << (c.stopped ? std::to_string(c.stopped->minutes) + " min, " + course(c.stopped->course)
                                    : std::string("no stop"))
               << ", next " << (c.next ? std::to_string(secondsSince1970(*c.next)) : std::string("none")) << ")";
        }
      },
      outcome.value);
}

namespace testing {

// A moment written as an ISO text with its offset.
inline Date dateAt(const char* isoWithOffset) {
  const QDateTime t = QDateTime::fromString(QString::fromLatin1(isoWithOffset), Qt::ISODateWithMs);
  EXPECT_TRUE(t.isValid()) << isoWithOffset;
  return dateFromSeconds(static_cast<double>(t.toMSecsSinceEpoch()) / 1000.0);
}

inline Seconds minutes(double count) { return Seconds(count * 60.0); }

// The n-th of a row of valid touchpoint codes.
inline std::string pointCode(int n) {
  static constexpr char symbols[] = "23456789abcdefghjkmnpqrstuvwxyz";
  return std::string("kmnpqrst2345") .substr(0, 10) + symbols[(n / 31) % 31] + symbols[n % 31];
}

// An engine over a preferences file in a fresh folder, with a wall clock and
// a boot clock that the test moves by hand, and a planning that records what
// the engine asks of it.
class CoreFixture : public ::testing::Test {
 protected:
  static constexpr std::int64_t kStartMicros = 1'700'000'000'000'000;  // 2023-11-14 22:13:20 UTC

  QTemporaryDir dir;
  vamsu::testing::FakeTime wall{kStartMicros};
  vamsu::testing::FakeBootClock boot{"boot-1", 1000.0};
  RecordingPlanning planning;
  ZuveziCore core{dir.filePath("groep.json"), wall, boot, planning};

  void setWallSeconds(double seconds) {
    wall.setMicros(static_cast<std::int64_t>(seconds * 1e6));
  }
  void setWall(Date t) { setWallSeconds(secondsSince1970(t)); }

  // A selection of that many apps and websites.
  void select(int apps, int sites = 0, int categories = 0) {
    FamilyActivitySelection chosen;
    for (int i = 0; i < apps; ++i) chosen.applicationTokens.insert({"app." + std::to_string(i)});
    for (int i = 0; i < sites; ++i) chosen.webDomainTokens.insert({"site" + std::to_string(i) + ".nl"});
    for (int i = 0; i < categories; ++i) chosen.categoryTokens.insert({"categorie." + std::to_string(i)});
    ASSERT_TRUE(core.selected.setSelection(chosen));
  }

  // Stores a value of any kind, as another writer might have left it.
  void storeRaw(std::string_view key, std::optional<PrefValue> value) {
    ASSERT_TRUE(PreferenceStore(core.defaults.file()).set(std::string(key), std::move(value)));
  }
};

}  // namespace testing
}  // namespace vamsu::lock
