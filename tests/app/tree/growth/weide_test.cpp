/*
 * Checks the meadow that grows from recent work: how lush it is, how long it has been drying and
 * which course owns which flowers. weideOf computes it from plain records, and WeideOf gathers
 * those records from a store with its rows and running session. Both take shortcuts over long
 * histories, so two tests compare them with a slower calculation that weighs each row. The rest
 * pins the fading, the sharing of flower slots and the seeded places with small cases.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "tests/app/focus/FakeFocusStore.h"
#include "tests/app/focus/LocalTimes.h"
#include "app/data/tree/Weide.h"
#include "app/data/tree/shape/TreeRandom.h"

namespace vamsu::app {
namespace {

using namespace std::chrono_literals;
using testing::clockChangeDays;
using testing::FakeFocusStore;
using testing::local;
using testing::row;

Moment wed(int h, int m = 0) { return local(2024, 3, 13, h, m); }

// Built back from its end, since fading counts from there. The start is cut to whole minutes,
// while the minutes keep their fraction. A null course leaves the record without one.
MinuteRecord work(const char* course, Moment end, double minutes) {
  MinuteRecord r;
  if (course) r.courseId = QString::fromUtf8(course);
  r.start = end - std::chrono::minutes(std::int64_t(minutes));
  r.end = end;
  r.minutes = minutes;
  return r;
}

TEST(Weide, TheEmptyMeadow) {
  const Weide empty = weideOf({}, wed(12));
  EXPECT_EQ(empty, Weide{});
  // Without work there are no dry days at all, not zero of them, so the text leaves that part out.
  EXPECT_EQ(empty.toString(), QString("Weide(0.000)"));
  EXPECT_EQ(empty.grass(), 0);
  EXPECT_EQ(empty.flowers(), 0);
  EXPECT_EQ(empty.dry(), 0);
  // The second record ends at 13:00 after 30 minutes, so it starts at 12:30, past the moment asked
  // for.
  const MinuteRecord nothing[] = {work("a", wed(10), 0), work("a", wed(13), 30)};
  EXPECT_EQ(weideOf(nothing, wed(12)), Weide{}) << "no minutes, or work that starts later";

  FakeFocusStore store;
  store.setNow(wed(12));
  EXPECT_FALSE(WeideOf(store).hasMeadow());
}

TEST(Weide, RecentWorkMakesItLush) {
  const MinuteRecord hour[] = {work("a", wed(10), 60)};
  const Weide w = weideOf(hour, wed(12));
  // Lushness is the root of the weighed minutes over 240: sqrt(60 / 240) = 0.5.
  EXPECT_DOUBLE_EQ(w.lush, 0.5);
  EXPECT_EQ(w.dryDays, 0.0);
  EXPECT_DOUBLE_EQ(w.grass(), 1);
  EXPECT_DOUBLE_EQ(w.flowers(), std::pow(0.2 / 0.7, 0.75));
  EXPECT_DOUBLE_EQ(w.dry(), 0);
  EXPECT_EQ(w.weights, (FlowerWeights{{QString("a"), 60.0}}));
  EXPECT_EQ(w.toString(), QString("Weide(0.500, telt 0.00 d af)"));

  const MinuteRecord lots[] = {work("a", wed(10), 300), work(nullptr, wed(11), 200)};
  const Weide full = weideOf(lots, wed(10, 30));
  EXPECT_DOUBLE_EQ(full.lush, 1.0) << "capped";
  EXPECT_DOUBLE_EQ(full.flowers(), 1.0);
  EXPECT_EQ(full.weights, (FlowerWeights{{QString("a"), 300.0}, {std::nullopt, 200.0}}))
      << "work that runs on past the moment is clipped but keeps its minutes";
}

TEST(Weide, WeightFadesAfterTwoDaysPastTheNextMidnight) {
  const Moment end = wed(10);
  const Moment midnight = local(2024, 3, 14);
  // Full weight lasts until 48 hours past the midnight after the work. From there it falls over
  // 168 hours as the square of what is left: halfway, at 84 hours, that is 0.5 * 0.5 = 0.25. It is
  // gone at 48 + 168 hours, nine days past that midnight. A moment before the work ended gives 1.
  struct Case {
    Moment at;
    double weight;
  } cases[] = {
      {wed(9), 1}, {midnight + 48h, 1}, {midnight + 48h + 84h, 0.25}, {midnight + 9 * 24h, 0}, {midnight + 30 * 24h, 0}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(Weide::weight(end, c.at), c.weight);

  // The night that follows is the real one, also on the days the clocks change.
  for (const QDate& d : clockChangeDays(2024)) {
    // Adding 24 hours to a start of day would miss the next midnight here by an hour, and the
    // checks at 48 and 49 hours would show it.
    const Moment lateWork = local(d, 1, 30);
    const Moment next = local(d.addDays(1));
    EXPECT_DOUBLE_EQ(Weide::weight(lateWork, next + 48h), 1) << d.toString().toStdString();
    EXPECT_DOUBLE_EQ(Weide::weight(lateWork, next + 49h), std::pow(1 - 1.0 / 168, 2)) << d.toString().toStdString();

    const MinuteRecord hour[] = {work("a", lateWork, 60)};
    const Weide drying = weideOf(hour, next + 60h);
    // 60 hours past midnight is 12 beyond the grace, half a day. Droop is twice the dry days and
    // stops at 1.
    EXPECT_DOUBLE_EQ(*drying.dryDays, 0.5) << d.toString().toStdString();
    EXPECT_DOUBLE_EQ(drying.droop(), 1.0);
  }
}

TEST(Weide, DrynessGrowsADayPerDayAfterTheGrace) {
  const MinuteRecord hour[] = {work("a", wed(10), 60)};
  const Moment dryFrom = local(2024, 3, 14) + 48h;
  struct Case {
    Moment at;
    double dryDays;
    double droop;
  } cases[] = {{dryFrom - 1h, 0, 0}, {dryFrom, 0, 0}, {dryFrom + 6h, 0.25, 0.5}, {dryFrom + 36h, 1.5, 1}};
  for (const auto& c : cases) {
    const Weide w = weideOf(hour, c.at);
    EXPECT_DOUBLE_EQ(*w.dryDays, c.dryDays);
    EXPECT_DOUBLE_EQ(w.droop(), c.droop);
  }
  const Weide faded = weideOf(hour, dryFrom + 36h);
  // 36 of the 168 hours are gone, so the root comes to 0.5 * 132 / 168 = 0.393. Dryness is then
  // the full droop of 1 times (0.65 - 0.393) / 0.3, about 0.86.
  const double lush = std::sqrt(60 * Weide::weight(wed(10), dryFrom + 36h) / 240);
  EXPECT_DOUBLE_EQ(faded.lush, lush);
  EXPECT_DOUBLE_EQ(faded.dry(), 1.0 * std::clamp((0.65 - lush) / 0.3, 0.0, 1.0));
  EXPECT_EQ(faded.toString(), QString("Weide(%1, telt 1.50 d af)").arg(lush, 0, 'f', 3));
}

TEST(Weide, FlowerSharesStayWhileTheMeadowFades) {
  const MinuteRecord records[] = {work("a", wed(10) - 5 * 24h, 60), work("b", wed(10), 30)};
  // Shares are weighed at the latest work, not at the moment asked for. By then the 60 minutes of
  // a have faded to about 26 against 30 for b, and that proportion holds as long as there is any
  // lushness.
  const double aShare = 60 * Weide::weight(wed(10) - 5 * 24h, wed(10));
  const FlowerWeights expected{{QString("a"), aShare}, {QString("b"), 30.0}};
  EXPECT_EQ(weideOf(records, wed(12)).weights, expected);
  const Weide later = weideOf(records, wed(10) + 6 * 24h);
  EXPECT_GT(later.lush, 0);
  EXPECT_EQ(later.weights, expected);
  EXPECT_EQ(weideOf(records, wed(10) + 30 * 24h).weights, FlowerWeights{}) << "no weights without lushness";
}

// The meadow as its rule reads: every row weighed, at `at` and at the
// latest work. The fast path weighs only the last days.
Weide weighedWhole(std::span<const MinuteRecord> records, Moment at) {
  std::vector<MinuteRecord> kept;
  for (MinuteRecord r : records) {
    if (!(r.minutes > 0) || r.start > at) continue;
    // Work still going on is cut off at the moment but keeps its minutes. The record is a copy, so
    // the caller's stays as it was.
    r.end = std::max(std::min(r.end, at), r.start);
    kept.push_back(r);
  }
  // Returns before dryDays is set, as a meadow without work has none; front() below also needs a
  // record.
  if (kept.empty()) return {};
  Moment latest = kept.front().end;
  double sum = 0;
  for (const MinuteRecord& r : kept) {
    latest = std::max(latest, r.end);
    sum += r.minutes * Weide::weight(r.end, at);
  }
  Weide w;
  const Moment dryFrom = nextLocalMidnight(latest) + 48h;
  // The divisor is a day in microseconds, so parts of a day count as fractions.
  w.dryDays = at > dryFrom ? double(between(dryFrom, at).count()) / 86'400'000'000.0 : 0.0;
  w.lush = std::clamp(std::sqrt(sum / 240), 0.0, 1.0);
  if (w.lush > 0) {
    for (const MinuteRecord& r : kept) {
      const double weight = r.minutes * Weide::weight(r.end, latest);
      if (!(weight > 0)) continue;
      // A linear search keeps the courses in order of first appearance. Comparing two meadows
      // depends on that order.
      auto it = std::find_if(w.weights.begin(), w.weights.end(), [&](const auto& e) { return e.first == r.courseId; });
      if (it == w.weights.end()) {
        w.weights.emplace_back(r.courseId, weight);
      } else {
        it->second += weight;
      }
    }
  }
  return w;
}

TEST(Weide, YearsOfRowsWeighAsEveryRowWeighed) {
  // A year and a half of daily work over three courses and none, then a
  // pause, across both clock changes.
  std::vector<MinuteRecord> records;
  const char* courses[] = {"a", "b", nullptr, "c"};
  for (int day = 0; day < 540; ++day) {
    // The hour shifts by up to 78 minutes over seven days, so the rows are not evenly spaced but
    // still end in ascending order.
    const Moment end = local(2023, 1, 2, 17, 0) + day * 24h + (day % 7) * 13min;
    records.push_back(work(courses[day % 4], end, 20 + day % 90));
  }
  const Moment last = records.back().end;
  // The steps lie around the point where the last work loses its weight: nine days on it still has
  // a trace, ten days on it has none.
  for (const auto since : {0h, 5h, 30h, 3 * 24h, 9 * 24h, 10 * 24h + 5h, 11 * 24h, 40 * 24h}) {
    const Moment at = last + since;
    const Weide fast = weideOf(records, at);
    const Weide whole = weighedWhole(records, at);
    EXPECT_EQ(fast, whole) << since.count() << " h after the last work";
    EXPECT_EQ(fast.weights, whole.weights) << since.count() << " h after the last work";
  }
}

TEST(Weide, FlowerSlotsAreSharedInProportion) {
  // Slots go to the weights in turn: of four slots, 3 to 1 gives the first three to index 0 and
  // the last to index 1. Zero and negative weights are passed over but keep their index, so the
  // owners in the second set are 1 and 3. Without a positive weight or without slots the answer is
  // -1.
  struct Case {
    std::vector<double> weights;
    int slot;
    int slotCount;
    int owner;
  } cases[] = {
      {{3, 1}, 0, 4, 0}, {{3, 1}, 1, 4, 0}, {{3, 1}, 2, 4, 0}, {{3, 1}, 3, 4, 1},
      {{0, 2, -1, 2}, 0, 2, 1}, {{0, 2, -1, 2}, 1, 2, 3},
      {{0, 0}, 0, 4, -1}, {{3, 1}, 0, 0, -1}, {{}, 0, 1, -1},
      {{3, 1, 0}, 9, 4, 1},  // past the last slot: the last weight that has one
  };
  for (const auto& c : cases) {
    EXPECT_EQ(flowerShare(c.weights, c.slot, c.slotCount), c.owner) << c.slot << " of " << c.slotCount;
  }
}

TEST(Weide, FlowerPlacesInvertTheSeededShuffle) {
  EXPECT_TRUE(weidePlaces(0, 11).empty());
  EXPECT_TRUE(weidePlaces(-3, 11).empty());
  EXPECT_EQ(weidePlaces(1, 11), std::vector<int>{0});
  for (const std::int64_t seed : {11, 12, 13}) {
    std::vector<int> shuffled(40);
    std::iota(shuffled.begin(), shuffled.end(), 0);
    // A fresh generator per seed, because drawing from it changes its state and weidePlaces has to
    // start from the same point.
    tree::TreeRandom random(seed);
    tree::shuffle(shuffled, random);
    const std::vector<int> places = weidePlaces(40, seed);
    ASSERT_EQ(places.size(), 40u);
    // The shuffle tells which number stands at a position; the places tell at which position a
    // number stands. If shuffled[0] is 7, places[7] is 0.
    for (int position = 0; position < 40; ++position) EXPECT_EQ(places[std::size_t(shuffled[std::size_t(position)])], position);
    EXPECT_NE(places, shuffled) << "the places are the inverse, not the shuffle itself";
  }
  EXPECT_NE(weidePlaces(40, 11), weidePlaces(40, 12));
}

// The store's meadow hands weideOf only the rows of the last days; it must
// weigh exactly as every row handed on, whatever the moment: before, among
// and long after the rows, with rows later today and on later days.
TEST(Weide, TheStoreMeadowWeighsAsEveryRowWould) {
  FakeFocusStore store;
  store.courses = {{QStringLiteral("a"), std::nullopt}, {QStringLiteral("b"), std::nullopt}};
  const char* courses[] = {"a", "b", "gone", nullptr};
  for (int i = 0; i < 400; ++i) {
    // The rows start 211 minutes apart, about 58 days in all, and some have 0 minutes. Every
    // seventh loses its end, which then has to follow from start and minutes.
    StudyMinutes r = row(courses[i % 4], local(2024, 1, 1, 8) + std::chrono::minutes(i * 211), (i * 37) % 90);
    if (i % 7 == 0) r.end.reset();
    store.rows.push_back(r);
  }
  FocusSession own;
  own.id = QStringLiteral("s");
  own.courseId = QStringLiteral("b");
  const Moment lastStart = store.rows.back().start;
  for (const Moment at : {local(2023, 12, 31, 12), local(2024, 1, 20, 9), lastStart - 3h, lastStart + 1min,
                          lastStart + 50h, lastStart + 24h * 6, lastStart + 24h * 12, lastStart + 24h * 40}) {
    for (const bool running : {false, true}) {
      store.setNow(at);
      store.own.reset();
      std::vector<MinuteRecord> all;
      for (const StudyMinutes& r : store.rows) {
        MinuteRecord m;
        // A row whose course is not in the store keeps its minutes but counts as work without a
        // course.
        if (r.courseId && store.course(*r.courseId)) m.courseId = r.courseId;
        m.start = r.start;
        m.end = r.end.value_or(r.start + std::chrono::minutes(r.minutes));
        m.minutes = double(r.minutes);
        // Work planned for later today counts as if done at this moment. Left at its own time it
        // would start after the moment and be dropped, as rows on later days are.
        if (r.start > at && localDateOf(r.start) == localDateOf(at)) m.start = m.end = at;
        all.push_back(m);
      }
      if (running) {
        // emplace returns the new value, so the session and its part start together, 25 minutes
        // back.
        own.start = own.partStart.emplace(at - 25min);
        store.own = own;
        all.push_back({QStringLiteral("b"), at - 25min, at, 25});
      }
      EXPECT_EQ(WeideOf(store).weideAt(at), weideOf(all, at)) << microsOf(at) << (running ? " running" : "");
    }
  }
}

TEST(Weide, TheStoreMeadowTakesRowsAndTheRunningSession) {
  FakeFocusStore store;
  store.setNow(wed(12));
  store.courses = {{QStringLiteral("a"), std::nullopt}};
  StudyMinutes open = row("a", wed(8), 20, "o");
  open.end.reset();
  store.rows = {open,
                row("deleted", wed(9), 30, "d"),
                row("a", wed(15), 40, "later"),                   // later today counts now
                row("a", local(2024, 3, 14, 9), 500, "tomorrow")};  // another day does not
  FocusSession own;
  own.id = QStringLiteral("s");
  own.start = wed(11, 20);
  own.courseId = QStringLiteral("a");
  own.partStart = wed(11, 30);
  store.own = own;

  const WeideOf meadow(store);
  const Weide w = meadow.weideAt(wed(12));
  // 20 minutes without an end, 30 of a deleted course, 40 from later today and 30 from the
  // session, counted from its part at 11:30 and not from 11:20. Nothing has faded yet, so the sum
  // is 120 of 240.
  EXPECT_DOUBLE_EQ(w.lush, std::sqrt((20.0 + 30 + 40 + 30) / 240));
  // Course a gets 20 + 40 + 30 = 90; the deleted course's 30 go to no course.
  EXPECT_EQ(w.weights, (FlowerWeights{{QString("a"), 90.0}, {std::nullopt, 30.0}}));
  EXPECT_TRUE(meadow.hasMeadow());

  store.rows.clear();
  store.own.reset();
  FocusSession mirrored = own;
  mirrored.courseId = QStringLiteral("gone");
  store.mirrored = mirrored;
  // The same WeideOf is asked again after the store was emptied, so what it finds now comes from
  // the mirrored session alone.
  EXPECT_EQ(meadow.weideAt(wed(12)).weights, (FlowerWeights{{std::nullopt, 30.0}}))
      << "a session on a deleted course still counts";
}

}  // namespace
}  // namespace vamsu::app
