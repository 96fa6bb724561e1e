/*
 * Checks a course tree's measures, its exported picture and how the widget moves from one state to
 * the next. The widget tests build a tree in a starting state, hand it a new config and then step
 * a fake clock, so lengths in milliseconds are checked without waiting. A new state can start a
 * blend, the growing film or a mere tick, or can reverse or hurry a change already running. The
 * last tests compare rendered pixels and count the timers left while a window is hidden.
 */
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "app/data/tree/scene/Sky.h"
#include "app/ui/theme/AppColors.h"
#include "app/ui/tree/CourseTree.h"
#include "app/ui/tree/TreeFrame.h"
#include "app/ui/tree/TreeResidents.h"
#include "app/ui/tree/TreeMotion.h"
#include "app/ui/tree/TreePainter.h"
#include "tests/support/FakeTime.h"

using namespace vamsu::app;
using namespace vamsu::app::tree;
using namespace std::chrono_literals;
using vamsu::testing::FakeTime;

namespace {

TreeState stateOf(double growth, double age = 0, bool weekMet = false, std::int64_t weeksMet = 0, double fresh = 0) {
  TreeState s;
  s.growth = growth;
  s.age = age;
  s.weekMet = weekMet;
  s.weeksMet = weeksMet;
  s.fresh = fresh;
  return s;
}

// Holds one tree at a time. A second call to tree() replaces the first view, so references from
// the earlier call must not be used after it.
class CourseTreeView : public ::testing::Test {
 protected:
  // The ticker setting is static and outlives a test, so it is put back here; otherwise a test
  // that allows tickers would change the ones after it.
  void TearDown() override { TreeMotion::allowTickersUnderTest(std::nullopt); }

  // A tree on its own window, or inside `window` (shown with it).
  CourseTree& tree(const TreeState& state, bool animate = false, QWidget* window = nullptr) {
    CourseTree::Config c;
    c.code = "vak-7";
    c.state = state;
    c.size = 200;
    c.animate = animate;
    view = std::make_unique<CourseTree>(c, window);
    // The fake time goes in before show(), so that whatever showing starts already runs on it.
    view->useTime(time, time);
    if (!window) view->show();
    return *view;
  }
  void moveTo(const TreeState& state) {
    // Starting from the current config leaves the state as the one thing that differs, so the
    // reaction tested comes from the state alone.
    CourseTree::Config c = view->config();
    c.state = state;
    view->setConfig(c);
  }

  // Declared before the view because members are destroyed in reverse order: the tree must go
  // before the time it uses.
  FakeTime time;
  std::unique_ptr<CourseTree> view;
};

TEST(CourseTreeStatics, FilmLengthIsZeroOnlyForAnEmptyPlot) {
  EXPECT_EQ(CourseTree::growMs(stateOf(0)), 0);
  EXPECT_GT(CourseTree::growMs(stateOf(0, 0, false, 1)), 0) << "weeks met make a plot that is not empty";
  EXPECT_GT(CourseTree::growMs(stateOf(0.05)), 0);
}

TEST(CourseTreeStatics, MeasuresOfAnEmptyPlotAndOfATree) {
  EXPECT_DOUBLE_EQ(CourseTree::heightOf("vak-7", stateOf(0), 200), 12);
  EXPECT_DOUBLE_EQ(CourseTree::halfWidthOf("vak-7", stateOf(0), 200), 14);
  const double small = CourseTree::heightOf("vak-7", stateOf(0.3), 200);
  const double big = CourseTree::heightOf("vak-7", stateOf(1), 200);
  EXPECT_GT(small, 12);
  // The factor just above 1 lets the two heights be equal up to rounding; the test rules out a
  // taller result.
  EXPECT_LT(CourseTree::heightOf("vak-7", stateOf(1), 200, 0.55), big * 1.0000001);
}

TEST(CourseTreeStatics, PngIsASquareOnTransparentCornersWithoutResidents) {
  const QByteArray bytes = CourseTree::png(AppColors::light().course(2), AppColors::light(), "vak-7", stateOf(1, 1, true, 6));
  QImage picture;
  ASSERT_TRUE(picture.loadFromData(bytes, "PNG"));
  EXPECT_EQ(picture.size(), QSize(252, 252));
  for (const QPoint corner : {QPoint(0, 0), QPoint(251, 0), QPoint(0, 251), QPoint(251, 251)}) {
    EXPECT_EQ(qAlpha(picture.pixel(corner)), 0);
  }
  // Looks at every fourth pixel both ways, 63 × 63 = 3969 samples, of which more than 300 must
  // have some alpha.
  int drawn = 0;
  for (int y = 0; y < 252; y += 4)
    for (int x = 0; x < 252; x += 4) drawn += qAlpha(picture.pixel(x, y)) > 0;
  EXPECT_GT(drawn, 300) << "the tree itself is drawn";

  // Whatever the hour, the picture has no owl, squirrel or fireflies.
  TreePainter::Params p = CourseTree::pngPainter(Qt::blue, AppColors::dark(), "vak-7", stateOf(1, 1, true, 6)).params();
  // One hour by day and one late at night, so that a resident bound to either would show up in the
  // shares.
  for (int hour : {13, 23}) {
    p.sky = localMoment(QDate(2026, 6, 21), hour, 45, 0);
    const TreePainter painter(p);
    QImage canvasImage(252, 252, QImage::Format_ARGB32_Premultiplied);
    QPainter canvas(&canvasImage);
    TreeFrame frame(painter.params(), canvas, QPointF(126, 252 - 0.06 * 252), painter.sceneOf(252));
    frame.setUp();
    const TreeResidents residents(frame, std::nullopt, {});
    EXPECT_EQ(residents.owlShare(), 0) << hour;
    EXPECT_EQ(residents.squirrelShare(), 0) << hour;
    EXPECT_EQ(residents.fireflyShare(), 0) << hour;
  }
}

// One row of the blend table: a change of state and the length in milliseconds it must take.
struct Blend {
  const char* what;
  TreeState from;
  TreeState to;
  int ms;
};

// Every row must blend and not play the film. That includes the last one: weeks met make the plot
// no longer empty, yet with growth still 0 nothing sprouts.
TEST_F(CourseTreeView, BlendsTakeTheirLengthFromTheLargestChange) {
  const Blend blends[] = {
      {"weekMet alone", stateOf(0.5), stateOf(0.5, 0, true), 1825},
      {"age by 0.15", stateOf(1, 0.2), stateOf(1, 0.35), 1450},
      {"shown growth by 0.3 or more", stateOf(0.3), stateOf(0.9), 2200},
      {"fresh by 4", stateOf(0.5, 0, false, 0, 1), stateOf(0.5, 0, false, 0, 5), 1450},
      {"empty to one week met at growth 0", stateOf(0), stateOf(0, 0, false, 1), 2200},
  };
  for (const Blend& b : blends) {
    tree(b.from);
    moveTo(b.to);
    EXPECT_TRUE(view->transitioning()) << b.what;
    EXPECT_FALSE(view->sprouting()) << b.what;
    EXPECT_EQ(view->durationMs(), b.ms) << b.what;
    // Stops 20 ms short of the end, then steps 20 ms past it. For 1825 ms the checks fall at 1805
    // and 1845, which pins the length from both sides.
    time.advance(std::chrono::milliseconds(b.ms - 20));
    EXPECT_TRUE(view->transitioning()) << b.what;
    time.advance(40ms);
    EXPECT_FALSE(view->transitioning()) << b.what;
    EXPECT_EQ(view->shownState(), b.to) << b.what;
  }
}

// Growth above 0 on an empty plot is what separates this from the last blend above: the length now
// comes from growMs() of the new state.
TEST_F(CourseTreeView, AnEmptyPlotThatGrowsPlaysTheFilm) {
  tree(stateOf(0));
  moveTo(stateOf(0.05));
  EXPECT_TRUE(view->sprouting());
  EXPECT_EQ(view->durationMs(), CourseTree::growMs(stateOf(0.05)));
  time.advance(std::chrono::milliseconds(CourseTree::growMs(stateOf(0.05)) + 20));
  EXPECT_FALSE(view->transitioning());
  EXPECT_FALSE(view->sprouting());
}

// A fresh change of 0.05 starts no transition, where the table above gives a change of 4 a blend
// of 1450 ms. What is left is the tick, which needs a running ticker.
TEST_F(CourseTreeView, ASmallFreshChangeOnlyTicksAndOnlyWithATicker) {
  tree(stateOf(0.5, 0, false, 0, 2));
  moveTo(stateOf(0.5, 0, false, 0, 2.05));
  EXPECT_FALSE(view->transitioning());
  EXPECT_FALSE(view->tickFrom()) << "no ticker under the test marker";

  // From here tickers are allowed, and the tree is animated inside a shown window. ticking() is
  // asserted before the move, since without a ticker tickFrom() would be empty as in the first
  // half.
  TreeMotion::allowTickersUnderTest(true);
  QWidget window;
  tree(stateOf(0.5, 0, false, 0, 1), true, &window);
  window.show();
  ASSERT_TRUE(view->ticking());
  moveTo(stateOf(0.5, 0, false, 0, 1.04));
  EXPECT_FALSE(view->transitioning());
  ASSERT_TRUE(view->tickFrom());
  EXPECT_DOUBLE_EQ(*view->tickFrom(), 1);
  (void)view.release();  // the window owns it
}

// The way back takes the share of the length already covered: with half of the 2200 ms blend
// reached, it would run 1100 ms. It ends on the newly given state, with its fresh value of 0.04,
// and not on the stored origin.
TEST_F(CourseTreeView, AStateEqualToTheOriginRunsTheTransitionBack) {
  tree(stateOf(0.3));
  moveTo(stateOf(0.9));
  time.advance(500ms);
  // Read before the new state is set, because the expected way back is worked out from the mix at
  // the moment of turning.
  const double reached = view->mix();
  ASSERT_GT(reached, 0.1);
  moveTo(stateOf(0.3, 0, false, 0, 0.04));  // the origin, but for a fresh tick
  EXPECT_TRUE(view->reversing());
  EXPECT_EQ(view->runMs(), std::lround(2200 * reached));
  time.advance(std::chrono::milliseconds(view->runMs() + 20));
  EXPECT_FALSE(view->transitioning());
  EXPECT_EQ(view->shownState(), stateOf(0.3, 0, false, 0, 0.04));
}

// A state that differs from the target by a little fresh replaces the target and keeps the length.
// A clearly different one makes the running transition finish within 300 ms, and then a new
// transition starts towards it.
TEST_F(CourseTreeView, ANearTargetRetargetsAndAnotherStateHurriesThenChains) {
  tree(stateOf(0.3));
  moveTo(stateOf(0.9));
  time.advance(100ms);
  moveTo(stateOf(0.9, 0, false, 0, 0.05));
  EXPECT_EQ(*view->target(), stateOf(0.9, 0, false, 0, 0.05)) << "the transition aims at the newer state";
  EXPECT_EQ(view->durationMs(), 2200);

  moveTo(stateOf(0.6, 0.5));
  EXPECT_GE(view->runMs(), 16);
  EXPECT_LE(view->runMs(), 300);
  time.advance(std::chrono::milliseconds(view->runMs() + 20));
  EXPECT_TRUE(view->transitioning()) << "the newest state follows at once";
  EXPECT_EQ(*view->target(), stateOf(0.6, 0.5));
  // Longer than the 2200 ms blends above, so the chained transition has ended too.
  time.advance(2300ms);
  EXPECT_FALSE(view->transitioning());
  EXPECT_EQ(view->shownState(), stateOf(0.6, 0.5));

  // Hurrying near the end never takes less than 16 ms.
  moveTo(stateOf(0.2));
  // Leaves 1 ms of the blend, so the lower bound of 16 ms decides the run.
  time.advance(std::chrono::milliseconds(view->durationMs() - 1));
  moveTo(stateOf(0.8, 0.1));
  EXPECT_EQ(view->runMs(), 16);
}

// When the first minute gives way to real growth, the film plays only for what the replay has not
// yet revealed. At a reveal of 0.98 or more nothing plays.
TEST_F(CourseTreeView, TheFirstMinuteHandsOverToGrowth) {
  const TreeState after = stateOf(0.004);
  const auto minute = [&](double seconds) {
    FirstMinute m;
    // Whole microseconds keep fractions of a second: 10 s becomes 10000000.
    m.elapsed = std::chrono::microseconds(static_cast<std::int64_t>(seconds * 1e6));
    m.moving = true;
    m.after = after;
    return m;
  };
  const auto handOver = [&](double seconds) {
    CourseTree::Config c;
    c.code = "vak-7";
    c.state = stateOf(0);
    c.firstMinute = minute(seconds);
    view = std::make_unique<CourseTree>(c);
    view->useTime(time, time);
    // The first minute is dropped and the grown state set in one setConfig() call, so the tree
    // sees both as a single change.
    c.firstMinute.reset();
    c.state = after;
    view->setConfig(c);
  };
  double late = 59.9;
  ASSERT_GE(CourseTree::firstMinuteReveal("vak-7", after, false, late), 0.98);
  handOver(late);
  EXPECT_FALSE(view->transitioning()) << "the replay already showed the tree";

  const double r = CourseTree::firstMinuteReveal("vak-7", after, false, 10);
  handOver(10);
  EXPECT_TRUE(view->sprouting());
  // The unrevealed share of the film, but at least 300 ms. A 2000 ms film half revealed would run
  // 1000 ms, and one nine tenths revealed would run 300 and not 200.
  EXPECT_EQ(view->durationMs(), std::max<int>(std::lround(CourseTree::growMs(after) * (1 - r)), 300));
}

// A dimmed tree is the whole tree laid on at 0.45: where its parts overlap
// (the trunk and its branches, the joints, the leaves) it is no lighter or
// heavier than anywhere else.
TEST_F(CourseTreeView, ADimmedTreeIsDimmedAsOnePicture) {
  CourseTree& whole = tree(stateOf(1, 1, true, 6));
  // The tree alone, on nothing.
  const auto picture = [&whole] {
    // A transparent start and drawing without the window background leave the tree's own alpha in
    // the image. The format is premultiplied, so dimming must scale red, green and blue by 0.45
    // along with alpha.
    QImage image(whole.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    whole.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
  };
  const QImage bright = picture();
  CourseTree::Config c = whole.config();
  c.dim = true;
  whole.setConfig(c);
  const QImage dimmed = picture();
  ASSERT_EQ(bright.size(), dimmed.size());
  int painted = 0;
  int off = 0;
  for (int y = 0; y < bright.height(); ++y) {
    const auto* b = reinterpret_cast<const QRgb*>(bright.constScanLine(y));
    const auto* d = reinterpret_cast<const QRgb*>(dimmed.constScanLine(y));
    for (int x = 0; x < bright.width(); ++x) {
      if (qAlpha(b[x]) == 0) continue;
      ++painted;
      // An expected value of 200 × 0.45 = 90 accepts 88 to 92, which leaves room for rounding.
      const auto near = [](int got, int whole) { return std::abs(got - whole * 0.45) <= 2.5; };
      if (!near(qAlpha(d[x]), qAlpha(b[x])) || !near(qRed(d[x]), qRed(b[x])) || !near(qGreen(d[x]), qGreen(b[x])) ||
          !near(qBlue(d[x]), qBlue(b[x]))) {
        ++off;
      }
    }
  }
  // Keeps the next check from passing on a blank picture.
  ASSERT_GT(painted, 1000);
  EXPECT_EQ(off, 0) << "of " << painted << " painted pixels";
}

// Two trees share the window, one animated and one at rest. Neither may keep a timer before the
// window shows or after it hides.
TEST_F(CourseTreeView, NoTimerRunsWhileTheWindowIsHidden) {
  TreeMotion::allowTickersUnderTest(true);
  QWidget window;
  CourseTree& swaying = tree(stateOf(1, 0.9), true, &window);
  CourseTree::Config old;
  old.code = "oud";
  old.state = stateOf(1, 0.9);
  auto* resting = new CourseTree(old, &window);
  resting->useTime(time, time);
  EXPECT_EQ(time.pendingTimers(), 0u) << "nothing before the window shows";
  window.show();
  EXPECT_TRUE(swaying.ticking());
  EXPECT_TRUE(resting->skyChecking()) << "an old tree at rest follows the sky";
  time.advance(1s);
  EXPECT_NEAR(swaying.clockSeconds(), 1, 0.02);

  window.hide();
  EXPECT_EQ(time.pendingTimers(), 0u);
  time.advance(120s);
  // The clock stands still while hidden, although 120 s have gone by.
  EXPECT_NEAR(swaying.clockSeconds(), 1, 0.02);
  window.show();
  time.advance(16ms);
  // About 121 s of fake time have passed, so one step after showing again the clock jumps there
  // instead of going on from 1.
  EXPECT_GT(swaying.clockSeconds(), 100) << "the clock reads the time again";
  (void)view.release();  // the window owns it
}

}  // namespace
