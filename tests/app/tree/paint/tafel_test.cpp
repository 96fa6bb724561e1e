/*
 * Tests the tree that grows during a meal and the question whether the meal is still going on. The
 * static functions of Tafel are checked with fixed durations, while the host and the sheet run on
 * a fake store and a fake clock. The store reads its lock state from a Meal owned by the test and
 * counts calls there, so a test changes the Meal between steps, advances the clock and then reads
 * the counters.
 */
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "app/data/lockmodel/ZuveziTap.h"
#include "app/data/tree/TreeOf.h"
#include "app/ui/kit/Buttons.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/kit/TikMoment.h"
#include "app/ui/focusparts/Tafel.h"
#include "app/ui/screens/tafel/TafelHost.h"
#include "app/ui/screens/tafel/TafelVraagSheet.h"
#include "app/ui/tree/TreeMotion.h"
#include "tests/support/FakeTime.h"

using namespace vamsu::app;
using namespace vamsu::app::tree;
using namespace std::chrono_literals;
using vamsu::testing::FakeTime;

namespace {

Moment at(int hour, int minute, int second = 0) { return localMoment(QDate(2026, 3, 4), hour, minute, second); }

// Outlives the FakeTafel objects, which hold a reference to it and no copy; that is how a changed
// lock reaches a store already handed to the host.
struct Meal {
  std::optional<ZuveziState> lock;
  int done = 0, more = 0, seen = 0;
};

class FakeTafel final : public TafelStore {
 public:
  FakeTafel(Meal& meal, FakeTime& time) : meal_(meal), time_(time) {}
  std::optional<ZuveziState> lockState() const override { return meal_.lock; }
  std::optional<FocusSession> session() const override { return std::nullopt; }
  Moment now() const override { return momentOfMicros(time_.nowMicros()); }
  // The future is returned without a result, so the caller keeps waiting. The sheet test needs
  // this to press again while the first answer is pending.
  Future<StopResult> tableDone() override {
    ++meal_.done;
    return Future<StopResult>();  // the lock core is still answering
  }
  Future<Done> tableMore() override {
    ++meal_.more;
    return Future<Done>();
  }
  Future<Done> tableSeen() override {
    ++meal_.seen;
    return Future<Done>::ready(Done{});
  }

 private:
  Meal& meal_;
  FakeTime& time_;
};

// Makes itself the global instance for as long as it lives and clears that again on destruction,
// so no pointer to a dead local object stays behind.
class RecordingMoment final : public TikMoment {
 public:
  RecordingMoment() { TikMoment::setInstance(this); }
  ~RecordingMoment() override { TikMoment::setInstance(nullptr); }
  void stop(QWidget*) override {}
  void show(QWidget*, const ZuveziTap& tap, bool) override { shown.push_back(tap); }
  std::optional<Moment> lastMealEnd() const override { return lastEnd; }
  std::optional<Moment> lastEnd;
  std::vector<ZuveziTap> shown;
};

ZuveziState mealAsking(Moment ask) {
  ZuveziState s;
  s.nfc = true;
  s.active = true;
  s.table = true;
  s.tableAskAt = ask;
  return s;
}

TEST(Tafel, TheTreeGrowsOverNinetyMinutes) {
  EXPECT_EQ(Tafel::state(90min).growth, 1.0);
  EXPECT_TRUE(Tafel::state(90min).weekMet);
  EXPECT_LT(Tafel::state(90min - 1ms).growth, 1.0);
  // Growth follows the curve of TreeOf over the share of 90 minutes, so 45 minutes gives
  // growthOf(0.5).
  EXPECT_DOUBLE_EQ(Tafel::state(45min).growth, TreeOf::growthOf(0.5));
  // A start at 12:30 seen at 12:00 would give minus 30 minutes; elapsed stops at zero.
  FocusSession future;
  future.start = at(12, 30);
  EXPECT_EQ(Tafel::elapsed(future, at(12, 0)), Duration(0));
  EXPECT_EQ(Tafel::state(Tafel::elapsed(future, at(12, 0))).growth, 0.0);

  // The first minute lasts up to, but not including, 60 s. Its target equals the state at 60 s, so
  // the handover to the ordinary state makes no jump.
  ASSERT_TRUE(Tafel::firstMinute(59'999'999us));
  EXPECT_EQ(Tafel::firstMinute(59'999'999us)->after, Tafel::state(60s));
  EXPECT_TRUE(Tafel::firstMinute(59'999'999us)->moving);
  EXPECT_FALSE(Tafel::firstMinute(60s));

  ZuveziState lock;
  lock.tableCode = QString();
  // The code passed in wins over the one in the lock, and "tafel" is used when neither supplies
  // one.
  EXPECT_EQ(Tafel::codeOf(std::nullopt, lock), "tafel");
  EXPECT_EQ(Tafel::codeOf(std::nullopt, std::nullopt), "tafel");
  lock.tableCode = "zt01";
  EXPECT_EQ(Tafel::codeOf(std::nullopt, lock), "zt01");
  EXPECT_EQ(Tafel::codeOf(QString("zt02"), lock), "zt02");
}

class TafelHostTest : public ::testing::Test {
 protected:
  TafelHostTest() : time(microsOf(at(11, 59, 50))) {
    TreeMotion::allowTickersUnderTest(true);
    // The asker only counts and keeps the closing callback, so the test decides when the question
    // closes. It captures this, which is why the destructor replaces it.
    TafelHost::setAsker([this](QWidget*, std::function<void()> closed) {
      ++asked;
      close = std::move(closed);
    });
  }
  ~TafelHostTest() override {
    TafelHost::setAsker({});
    TreeMotion::allowTickersUnderTest(std::nullopt);
  }
  void start() {
    host = std::make_unique<TafelHost>(new QWidget());
    host->useStore(std::make_unique<FakeTafel>(meal, time), time, time);
    host->show();
  }

  FakeTime time;
  Meal meal;
  // Declared after time and meal and so destroyed before them, because the store inside refers to
  // both.
  std::unique_ptr<TafelHost> host;
  int asked = 0;
  std::function<void()> close;
};

TEST_F(TafelHostTest, AQuestionIsAskedOnceAtTheFirstCheckAfterItsTime) {
  meal.lock = mealAsking(at(12, 0));
  start();
  time.advance(9s);
  EXPECT_EQ(asked, 0) << "not before 12:00";
  time.advance(6s);  // the check at 12:00:05
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(host->lastAsked(), at(12, 0));
  close();
  time.advance(2min);
  host->check();
  time.advance(0s);
  EXPECT_EQ(asked, 1) << "the same question time is never asked twice";

  // "Nog even" moved it to 12:10.
  meal.lock = mealAsking(at(12, 10));
  // Lands on 12:09:59 however far the clock has come; here it stands at 12:02:05 and moves 7 min
  // 54 s.
  time.advance(std::chrono::microseconds(microsOf(at(12, 9, 59)) - time.nowMicros()));
  EXPECT_EQ(asked, 1);
  time.advance(20s);
  EXPECT_EQ(asked, 2);
}

TEST_F(TafelHostTest, AMealEndShownByTheTouchMomentIsOnlyAcknowledged) {
  RecordingMoment moment;
  ZuveziState ended;
  ended.nfc = true;
  ended.tableResult = TableResult{QString("zt01"), at(11, 59), 42, at(11, 17)};
  meal.lock = ended;
  // A touch moment 119 s old still counts as having shown this end; at 120 s, below, the host
  // shows it itself. Either way the result is acknowledged, so seen goes up both times.
  moment.lastEnd = momentOfMicros(time.nowMicros()) - 119s;
  start();
  time.advance(0s);
  EXPECT_TRUE(moment.shown.empty());
  EXPECT_EQ(meal.seen, 1);

  moment.lastEnd = momentOfMicros(time.nowMicros()) - 120s;
  host->check();
  time.advance(0s);
  ASSERT_EQ(moment.shown.size(), 1u);
  EXPECT_EQ(moment.shown[0].outcome, "gestopt");
  EXPECT_EQ(moment.shown[0].minutes, 42);
  EXPECT_EQ(moment.shown[0].code, "zt01");
  EXPECT_TRUE(moment.shown[0].table);
  EXPECT_EQ(meal.seen, 2);
}

TEST_F(TafelHostTest, KlaarPressedTwiceEndsTheMealOnce) {
  meal.lock = mealAsking(at(11, 59));
  TafelVraagSheet sheet;
  sheet.useStore(std::make_unique<FakeTafel>(meal, time));
  sheet.resize(360, 320);
  sheet.show();
  QTest::mouseClick(sheet.doneButton()->pressable(), Qt::LeftButton);
  QTest::mouseClick(sheet.doneButton()->pressable(), Qt::LeftButton);
  // The first press is still unanswered, so the sheet stays busy and ignores the other button as
  // well.
  QTest::mouseClick(sheet.moreButton()->pressable(), Qt::LeftButton);
  EXPECT_EQ(meal.done, 1);
  EXPECT_EQ(meal.more, 0);
  EXPECT_TRUE(sheet.busy());
  EXPECT_EQ(TafelVraagSheet::title(), "Nog aan tafel?");
}

}  // namespace
