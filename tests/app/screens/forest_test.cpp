/*
 * Builds small studies as JSON, mounts the forest over them and checks where the trees stand, when
 * they move, how picking fades them and how they grow. The fixture's start() replaces the running
 * app with a new one, so a forest or tree pointer from an earlier start is dead after it. Time
 * passes through the harness's advance(), which makes fades and blends exact to the millisecond.
 * One test holds the shared shape cache itself to see the forest before its shapes arrive, and the
 * last checks the single tree on a meal card.
 */
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "app/data/store/AppStore.h"
#include "app/data/store/devices/OtherDevices.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/data/store/study/StudyEditor.h"
#include "app/l10n/AppLocalizations.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/root/VamsuApp.h"
#include "app/ui/theme/AppColors.h"
#include "app/data/tree/shape/ShapeCache.h"
#include "app/ui/tree/CourseTree.h"
#include "app/ui/tree/ForestSection.h"
#include "app/ui/focusparts/Tafel.h"
#include "app/ui/tree/TreeMotion.h"
#include "app/data/tree/TreeOf.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScreenHarness.h"

namespace vamsu::app {
namespace {

using namespace std::chrono_literals;
using testing::ScreenHarness;
using testing::ScreenSetup;
using tree::CourseTree;
using tree::ForestSection;

// A course with a colour from its sort number, which wraps at ten: sort 12 gets colour 2. Fields
// in extra replace the defaults of the same name.
Json course(const std::string& id, int sort, Json extra = Json::object()) {
  Json c{{"id", id}, {"name", "Vak " + id}, {"sort", sort}, {"color", sort % 10}};
  for (auto& [k, v] : extra.items()) c[k] = v;
  return c;
}

// A study of one program with courses c0, c1 and so on, sorted from 1. A key in more replaces the
// whole value, so passing "courses" would drop the generated list.
Json studyOf(int courses, Json more = Json::object()) {
  Json list = Json::array();
  for (int i = 0; i < courses; ++i) list.push_back(course("c" + std::to_string(i), i + 1));
  Json study{{"programs", {Json{{"id", "p"}, {"name", "Studie"}, {"sort", 1}}}}, {"courses", list}};
  for (auto& [k, v] : more.items()) study[k] = v;
  return study;
}

// Sessions made here all begin at the same moment and differ in id, course and minutes.
Json session(const std::string& id, const std::string& courseId, int minutes) {
  return Json{{"id", id}, {"course_id", courseId}, {"started_at", "2023-11-13T09:00:00.000Z"}, {"minutes", minutes}};
}

class Forest : public ::testing::Test {
 protected:
  // The permission to tick is static and outlives the fixture; the destructor clears it even when
  // an assertion ended the test early.
  ~Forest() override { tree::TreeMotion::allowTickersUnderTest(std::nullopt); }

  ForestSection* start(const Json& study, QSize size = {600, 844}, const QString& language = "nl") {
    screen.reset();  // one app at a time: each sets the language it runs in
    screen = std::make_unique<ScreenHarness>(ScreenSetup{size, Brightness::Light, language});
    screen->study(study);
    screen->start();
    // The forest is mounted after the app has started over the study, so its first plan already
    // holds the courses.
    auto* forest = screen->mount(new ForestSection(std::nullopt, false, screen->place()));
    screen->settle();
    return forest;
  }
  void click(QWidget* target) {
    QTest::mouseClick(target, Qt::LeftButton);
    screen->settle();
  }

  std::unique_ptr<ScreenHarness> screen;
};

TEST_F(Forest, OneCourseStandsInTheMiddleOfItsRow) {
  ForestSection* forest = start(studyOf(1));
  ASSERT_EQ(forest->width(), 600);
  const auto& plan = forest->plan();
  EXPECT_EQ(plan.a, 220);
  EXPECT_DOUBLE_EQ(plan.B, 233.2);
  EXPECT_DOUBLE_EQ(plan.d, 340);
  CourseTree* tree = forest->treeOf("c0");
  ASSERT_TRUE(tree);
  // The tree's half width at the plan's B, taken as at least 26.
  const double hw = std::max(CourseTree::halfWidthOf("c0", tree->config().state, 233.2), 26.0);
  const double gap = (340 - 2 * hw) / 2;
  // The low byte of the id's hash, 0 to 255, becomes -0.5 to 0.5 and then at most 15% of the gap
  // either way. With a half width of 26 the gap is 144, so the tree stands at most 21.6 from the
  // middle at 300. The same id gives the same place each time.
  const double jitter = (double(tree::TreeShape::hash("c0") & 0xFF) / 255 - 0.5) * 0.3 * gap;
  ASSERT_EQ(plan.spots.size(), 1u);
  EXPECT_NEAR(plan.spots[0].x, 300 + jitter, 1e-9);
  // QRect::center() rounds in whole pixels and falls half a pixel short for an even width; the
  // half is added back.
  EXPECT_NEAR(tree->geometry().center().x() + 0.5, 300 + jitter, 1.0);
  // The scene is 52 higher than the plan's a.
  EXPECT_EQ(forest->scene()->height(), 52 + 220);
}

// However many courses there are, every tree stands on the meadow: a row
// too narrow for them all squeezes them, and where even the least distance
// between neighbours would carry the last ones past the meadow's end, the
// distance gives way instead.
TEST_F(Forest, EveryTreeStandsOnTheMeadowHoweverManyThereAre) {
  for (const int count : {5, 20, 64}) {
    // Trees of every size: some grown over many hours, some just planted.
    Json sessions = Json::array();
    // Every second course gets one session of 600 to 4200 minutes, repeating by i % 7: course 6
    // gets 4200, course 8 gets 1200. The odd ones have no time at all.
    for (int i = 0; i < count; i += 2) {
      sessions.push_back(session("s" + std::to_string(i), "c" + std::to_string(i), 60 * (i % 7 + 1) * 10));
    }
    for (const QSize size : {QSize(390, 844), QSize(1200, 800)}) {
      ForestSection* forest = start(studyOf(count, {{"study_sessions", sessions}}), size);
      const auto& plan = forest->plan();
      ASSERT_EQ(plan.spots.size(), std::size_t(count));
      // Tree positions are measured in the forest while the scene starts at its own offset, so
      // this offset is taken off before testing against the scene's rectangle.
      const int left = forest->scene()->mapTo(forest, QPoint()).x();
      double least = 1e9;
      std::vector<double> xs;
      for (const tree::ForestSpot& spot : plan.spots) {
        EXPECT_GE(spot.x, plan.L - 1e-9) << count << " at " << size.width() << ": tree " << spot.index;
        EXPECT_LE(spot.x, plan.L + plan.d + 1e-9) << count << " at " << size.width() << ": tree " << spot.index;
        xs.push_back(spot.x);
        // The tree's view is where its spot says, inside the scene.
        CourseTree* tree = forest->treeOf(forest->courses()[spot.index].id);
        ASSERT_TRUE(tree);
        // The point has y 0 because only the horizontal place is tested.
        EXPECT_TRUE(forest->scene()->rect().contains(QPoint(tree->geometry().center().x() - left, 0)))
            << count << " at " << size.width() << ": tree " << spot.index;
      }
      // Distances between neighbours need the places in order from left to right, which the order
      // of the spots does not promise.
      std::sort(xs.begin(), xs.end());
      for (std::size_t k = 1; k < xs.size(); ++k) least = std::min(least, xs[k] - xs[k - 1]);
      // Neighbours keep 44 apart where the meadow has room for that.
      if (44.0 * (count - 1) <= plan.d) {
        // Neighbours may come up to 30% of 44 closer through their shift, so 30.8 is the least
        // accepted.
        EXPECT_GE(least, 44 - 0.3 * 44) << count << " at " << size.width();
      }
    }
  }
}

TEST_F(Forest, ThirteenTreesStandStill) {
  // Must come before the app starts, since trees do not tick under the test marker unless this
  // allows it.
  tree::TreeMotion::allowTickersUnderTest(true);
  // Twelve is the largest forest here whose trees move; one more, further down, stops them all.
  ForestSection* forest = start(studyOf(12));
  for (const Course& c : forest->courses()) EXPECT_TRUE(forest->treeOf(c.id)->ticking()) << c.id.toStdString();
  EXPECT_TRUE(forest->ticking());

  // Nothing of the forest runs while the window is hidden.
  screen->advance(1s);
  const double clock = forest->treeOf("c0")->clockSeconds();
  EXPECT_GT(clock, 0.9);
  screen->root().window()->hide();
  EXPECT_FALSE(forest->ticking());
  for (const Course& c : forest->courses()) EXPECT_FALSE(forest->treeOf(c.id)->ticking()) << c.id.toStdString();
  screen->advance(30s);
  // Compared exactly: a clock that stands still keeps the very same value, whatever time passes.
  EXPECT_EQ(forest->treeOf("c0")->clockSeconds(), clock);

  forest = start(studyOf(13));
  ASSERT_EQ(forest->courses().size(), 13u);
  for (const Course& c : forest->courses()) EXPECT_FALSE(forest->treeOf(c.id)->ticking()) << c.id.toStdString();
  EXPECT_TRUE(forest->ticking()) << "the sky and the meadow still move";
}

TEST_F(Forest, AClickPicksATreeAndFadesTheOthers) {
  ForestSection* forest = start(studyOf(3));
  QWidget* tap = forest->findChild<QWidget*>("bos-tik-c1");
  ASSERT_TRUE(tap);
  click(tap);
  EXPECT_EQ(forest->picked(), "c1");
  // Shortly before the middle of the 200 ms fade, so the opacity lies strictly between its two
  // ends.
  screen->advance(90ms);
  const double halfway = forest->treeOf("c0")->opacity();
  EXPECT_GT(halfway, 0.4);
  EXPECT_LT(halfway, 1.0);
  screen->advance(110ms);
  EXPECT_DOUBLE_EQ(forest->treeOf("c0")->opacity(), 0.4);
  EXPECT_DOUBLE_EQ(forest->treeOf("c2")->opacity(), 0.4);
  EXPECT_DOUBLE_EQ(forest->treeOf("c1")->opacity(), 1.0);
  EXPECT_TRUE(forest->findChild<QWidget*>("bos-vak")->isVisible());

  // A second click on the picked tree lets it go, and the others return to full opacity over the
  // same 200 ms.
  click(tap);
  EXPECT_FALSE(forest->picked());
  screen->advance(200ms);
  EXPECT_DOUBLE_EQ(forest->treeOf("c0")->opacity(), 1.0);

  // Picks once more, because the area beside the trees takes its click while a tree is picked.
  click(tap);
  QWidget* beside = forest->findChild<QWidget*>("bos-naast");
  ASSERT_TRUE(beside->isVisible());
  // Clicked in its corner, at (3, 3), rather than in the middle, where a tree could lie over it.
  QTest::mouseClick(beside, Qt::LeftButton, {}, QPoint(3, 3));
  screen->settle();
  EXPECT_FALSE(forest->picked());
}

TEST_F(Forest, ThePickedLineReadsTheHoursAgainstTheNormAndWarnsOfALowGrade) {
  Json study = studyOf(0, Json{{"study_sessions", {session("s1", "wis", 95)}},
                               {"grade_items", {Json{{"id", "g1"}, {"course_id", "wis"}, {"name", "Tentamen"},
                                                     {"kind", "exam"}, {"weight", 100}, {"grade", 5.0}}}}});
  // Replaces the empty course list with one course of 5 ec, whose norm is 5 * 28 = 140 hours. The
  // session's 95 minutes read as 1 hour 35 against it.
  study["courses"] = {course("wis", 1, Json{{"ec", 5}})};
  for (const char* language : {"nl", "en"}) {
    ForestSection* forest = start(study, {600, 844}, language);
    click(forest->findChild<QWidget*>("bos-tik-wis"));
    auto* minutes = forest->findChild<KitLabel*>("bos-uren");
    EXPECT_EQ(minutes->text(), QString(language) == "nl" ? "1 u 35 van 140 u" : "1 h 35 of 140 h");
    auto* grade = forest->findChild<KitLabel*>("bos-cijfer");
    EXPECT_FALSE(grade->text().isEmpty());
    // The grade of 5.0 takes the warning colour of the light theme, which start() sets.
    EXPECT_EQ(grade->style().color, AppColors::light().warn);
  }
}

TEST_F(Forest, AStudySessionGrowsItsTreeOnceTheBlendHasRun) {
  ForestSection* forest = start(studyOf(2, Json{{"study_sessions", {session("s1", "c0", 60)}}}));
  CourseTree* tree = forest->treeOf("c0");
  const TreeState before = tree->config().state;
  // The last argument is the same in both height checks, so a difference comes from the tree's
  // state and size.
  const double heightBefore = CourseTree::heightOf("c0", before, tree->config().size, 0.55);
  const QImage pictureBefore = tree->grab().toImage();

  bool stored = false;
  // The result comes later through the callback; a null or false result leaves stored false, and
  // the assertion below then stops the test.
  screen->store().add("study_sessions", session("s2", "c0", 900)).listen([&](const bool* ok, std::exception_ptr) {
    stored = ok && *ok;
  });
  screen->settle();
  screen->advance(10ms);
  ASSERT_TRUE(stored);
  ASSERT_EQ(forest->treeOf("c0"), tree) << "the same view moves to the new state";
  // The configuration already holds the new state while the picture is still on its way there, so
  // growth is up although the blend has just begun.
  EXPECT_GT(tree->config().state.growth, before.growth);
  EXPECT_TRUE(tree->transitioning());
  // The blend's own duration with 50 ms to spare, so the test follows the tree when that duration
  // changes.
  screen->advance(std::chrono::milliseconds(tree->durationMs() + 50));
  EXPECT_FALSE(tree->transitioning());
  EXPECT_GT(CourseTree::heightOf("c0", tree->config().state, tree->config().size, 0.55), heightBefore);
  EXPECT_NE(tree->grab().toImage(), pictureBefore);
}

// The meal tree in a card's visual stands with its foot on the ground line
// at the card's ground, as wide as the ground allows, and grows with the
// meal's minutes.
// Outside the test marker the shapes come from the background: the scene
// shows its sky and meadow at its full height at once, and the trees stand
// when their shapes have come, never built on the UI thread meanwhile. The
// test holds the shapes as under way and hands them over itself.
TEST_F(Forest, TreesStandOnceTheirShapesComeFromTheBackground) {
  // The app starts without courses here, so no shape is asked for before the test holds the
  // claims.
  screen = std::make_unique<ScreenHarness>(ScreenSetup{{600, 844}, Brightness::Light, "nl"});
  Json list = Json::array();
  QStringList keys;
  for (int i = 0; i < 4; ++i) {
    // Ids found in no other test of the forest: the cache is shared, and a shape built earlier for
    // the same id would make the claim fail.
    list.push_back(course("bos-later-" + std::to_string(i), i + 1));
    keys << QString::fromStdString("bos-later-" + std::to_string(i));
  }
  const Json programs{Json{{"id", "p"}, {"name", "Studie"}, {"sort", 1}}};
  screen->study(Json{{"programs", programs}});
  screen->start();
  auto* forest = screen->mount(new ForestSection(std::nullopt, false, screen->place()));
  screen->settle();
  tree::ShapeCache& cache = tree::sharedShapeCache();
  // Getting all keys back means none was built or under way. The claim must precede the courses,
  // or the forest would start building the shapes itself.
  ASSERT_EQ(cache.claim(keys), keys);
  vamsu::testing::ScopedEnv env;
  env.unset("VAMSU_TEST");
  screen->changeElsewhere(Json{{"programs", programs}, {"courses", list}});
  EXPECT_TRUE(forest->plan().spots.empty());
  // The width follows the number of courses, not the trees standing, so the meadow does not jump
  // when the shapes come.
  EXPECT_DOUBLE_EQ(forest->plan().d, tree::ForestPlan::frame(4, 600, false).d) << "the meadow as wide as for four";
  for (const QString& key : keys) {
    ASSERT_TRUE(forest->treeOf(key));
    EXPECT_FALSE(forest->treeOf(key)->isVisible());
    EXPECT_FALSE(cache.find(key)) << "not built on the UI thread";
  }
  for (const QString& key : keys) {
    // The shape is kept before its claim is released, so it can be found as soon as the key is no
    // longer under way.
    cache.keep(key, std::shared_ptr<tree::TreeShape>(std::move(tree::TreeShape::buildAll({key}).front())));
    cache.release(key);
  }
  screen->settle();
  ASSERT_EQ(forest->plan().spots.size(), 4u);
  for (const QString& key : keys) EXPECT_TRUE(forest->treeOf(key)->isVisible());
  env.set("VAMSU_TEST", "true");
}

TEST(TafelSlot, TheMealTreeStandsOnTheCardsGround) {
  ScreenHarness screen;
  screen.study(studyOf(1));
  screen.start();
  const Moment now = momentOfMicros(screen.store().clock().nowMicros());
  FocusSession meal;
  meal.start = earlier(now, std::chrono::minutes(45));
  QWidget* slot = tree::Tafel::slot(screen.store().choice(), screen.store().lockBridge(), QSizeF(300, 200), now,
                                    meal, std::nullopt, false, 1, screen.place());
  auto* view = slot->findChild<CourseTree*>();
  ASSERT_NE(view, nullptr);
  // Ground at 192; the tree's side is 192 / 0.94, its foot at 0.94 of it.
  const double side = 192 / 0.94;
  // The side comes to about 204.3, which puts the left edge near 47.9 and the top near 0. The
  // tolerance of 1 covers rounding to whole pixels.
  EXPECT_NEAR(view->geometry().width(), side, 1);
  EXPECT_NEAR(view->geometry().left(), (300 - side) / 2, 1);
  EXPECT_NEAR(view->geometry().top() + 0.94 * side, 192, 1);
  // A meal that began 45 minutes ago counts as half way.
  EXPECT_DOUBLE_EQ(view->config().state.growth, TreeOf::growthOf(0.5));
  // Deleted while the store and the lock bridge it was given still exist.
  delete slot;
}

}  // namespace
}  // namespace vamsu::app
