#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lock/core/ZuveziCore.h"
#include "lock/planning/LockStart.h"
#include "lock/planning/ZuveziPlanning.h"
#include "platform/boot/BootClock.h"
#include "tests/support/FakeTime.h"

namespace vamsu::lock::testing {

// A boot clock that runs with the fake wall clock, except where the test
// moves the wall clock by hand: then only the wall clock jumps.
class SteadyBoot final : public BootClock {
 public:
  explicit SteadyBoot(const vamsu::testing::FakeTime& wall) : wall_(wall) {}
  std::optional<std::string> bootId() const override { return "boot-1"; }
  double seconds() const override { return static_cast<double>(wall_.nowMicros()) / 1e6 - shift_; }
  // The wall clock is about to be set by this many seconds.
  void wallJumps(double by) { shift_ += by; }

 private:
  const vamsu::testing::FakeTime& wall_;
  double shift_ = 1.6e9;
};

// Records what the blocker is handed.
class RecordingBlocker final : public LockBlocker {
 public:
  void apply(const std::set<std::string>& apps, const std::set<std::string>& domains) override {
    this->apps = apps;
    this->domains = domains;
    ++calls;
  }
  std::set<std::string> apps, domains;
  int calls = 0;
};

// A local wall reading in the process's zone (away from clock changes).
inline Date local(int y, int mo, int d, int h, int mi, int s = 0) {
  return dateFromSeconds(static_cast<double>(QDateTime(QDate(y, mo, d), QTime(h, mi, s)).toSecsSinceEpoch()));
}

inline std::int64_t wholeSeconds(Date t) { return static_cast<std::int64_t>(std::floor(secondsSince1970(t))); }

// A real engine over a preferences file in a fresh folder, its real planning,
// centre and stores, on a fake wall clock whose moment timers the centre uses.
class PlanningFixture : public ::testing::Test {
 protected:
  PlanningFixture() { open(); }
  ~PlanningFixture() override { close(); }

  void open() {
    preferences = std::make_unique<ZuveziDefaults>(dir.filePath("groep.json"));
    planning = std::make_unique<ZuveziPlanning>(*preferences, wall, boot, wall);
    core = std::make_unique<ZuveziCore>(*preferences, wall, boot, *planning);
  }
  void close() {
    core.reset();
    planning.reset();
    preferences.reset();
  }
  // A new process over the same file: nothing of the old one's activities
  // or stores survives.
  void restart() {
    close();
    open();
  }

  void setWall(Date t) { wall.setMicros(static_cast<std::int64_t>(std::llround(secondsSince1970(t) * 1e6))); }
  Date wallNow() const { return dateFromMicros(wall.nowMicros()); }

  // Lets the posted reports run.
  static void drain() { QCoreApplication::processEvents(); }

  // Moves the wall clock on to t, timer by timer, running the reports each
  // timer posts before the next one fires.
  void runTo(Date t) {
    const auto target = static_cast<std::int64_t>(std::llround(secondsSince1970(t) * 1e6));
    drain();
    while (const auto due = wall.nextDue()) {
      if (*due > target) break;
      wall.advance(std::chrono::microseconds(std::max<std::int64_t>(0, *due - wall.nowMicros())));
      drain();
    }
    wall.advance(std::chrono::microseconds(target - wall.nowMicros()));
    drain();
  }

  // A locked session of the given rhythm begun at `at`, with two apps and a
  // site to lock, planned the way the lock core plans it.
  void beginLocked(Date at, std::int64_t block, std::int64_t pause) {
    core->defaults.set(keys::planBlock, block);
    core->defaults.set(keys::planPause, pause);
    FamilyActivitySelection chosen;
    chosen.applicationTokens = {{"org.game.one"}, {"org.chat.two"}};
    chosen.webDomainTokens = {{"video.example"}};
    ASSERT_TRUE(core->selected.setSelection(chosen));
    setWall(at);
    core->life.begin(at, {.locked = true, .source = "tik", .tapped = true});
    drain();
  }

  bool shieldUp() const {
    const auto& apps = planning->store.shield.applications();
    return apps && !apps->empty();
  }

  std::optional<DeviceActivitySchedule> scheduleOf(const std::string& name) const {
    return planning->center.schedule(DeviceActivityName{name});
  }

  static DateComponents hms(int h, int m, int s = 0) {
    DateComponents c;
    c.hour = h;
    c.minute = m;
    c.second = s;
    return c;
  }

  QTemporaryDir dir;
  vamsu::testing::FakeTime wall;
  SteadyBoot boot{wall};
  std::unique_ptr<ZuveziDefaults> preferences;
  std::unique_ptr<ZuveziPlanning> planning;
  std::unique_ptr<ZuveziCore> core;
};

}  // namespace vamsu::lock::testing
