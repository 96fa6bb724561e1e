/*
 * Checks the store of finished shapes and the ways to fill it: by hand, on demand through
 * TreeShape::of, and in the background through prepare and whenReady. A key is claimed, counts as
 * under way, gets its shape through keep and is then released. The shared cache outlives a single
 * test, so the tests that use it take keys of their own. Callbacks arrive through the event loop,
 * which is why the tests wait for flags, and VAMSU_TEST decides whether prepare builds anything.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include "tests/support/Waiting.h"

#include "tests/support/ScopedEnv.h"
#include "tests/app/tree/shape/ShapeDump.h"
#include "app/data/tree/shape/ShapeCache.h"
#include "app/data/tree/shape/TreeShape.h"

namespace vamsu::app::tree {
namespace {

using vamsu::testing::ScopedEnv;

// Takes the shape out of the list that buildAll returns, so each call gives a separate object with
// its own address.
std::shared_ptr<TreeShape> build(const char* key) {
  return std::shared_ptr<TreeShape>(std::move(TreeShape::buildAll({QString::fromUtf8(key)}).front()));
}

// Waits for the worker, however long it takes; the UI thread keeps handling
// events meanwhile.
bool waitFor(const bool& flag) {
  // The flag is held by reference because a callback sets it during the wait; a copy would stay
  // false.
  vamsu::testing::waitUntil([&] { return flag; });
  return flag;
}

TEST(ShapeCache, ClaimsEachMissingKeyOnceAndKeepsTheFirstShape) {
  ShapeCache cache;
  // The repeated x is claimed once, and the keys keep the order in which they were given.
  EXPECT_EQ(cache.claim({"x", "y", "x"}), (QStringList{"x", "y"}));
  EXPECT_TRUE(cache.underWay("x"));
  EXPECT_EQ(cache.claim({"x", "z"}), QStringList{"z"});  // x is already under way

  const auto first = build("x");
  const auto second = build("x");
  EXPECT_EQ(&cache.keep("x", first), first.get());
  // keep returns the shape that is really in the cache, so a caller must go on with that result
  // and not with the one it passed in.
  EXPECT_EQ(&cache.keep("x", second), first.get());  // the later one is dropped
  cache.release("x");
  EXPECT_FALSE(cache.underWay("x"));
  EXPECT_TRUE(cache.claim({"x"}).isEmpty());  // cached
  EXPECT_EQ(cache.find("x"), first.get());
  EXPECT_EQ(cache.find("w"), nullptr);
}

TEST(ShapeCache, OfBuildsOnceAndKeepsTheShapeForTheRun) {
  const TreeShape& a = TreeShape::of(QStringLiteral("vak-eenmaal"));
  EXPECT_EQ(&TreeShape::of(QStringLiteral("vak-eenmaal")), &a);
  // The two shapes are different objects, so their dumps are compared instead of their addresses.
  EXPECT_EQ(testing::dumpShape(a), testing::dumpShape(*build("vak-eenmaal")));
}

TEST(ShapeCache, UnderTheTestMarkerNothingIsBuiltInTheBackground) {
  ScopedEnv env;
  env.set("VAMSU_TEST", "true");
  bool done = false;
  bool result = false;
  QObject receiver;
  TreeShape::prepare({QStringLiteral("proef-1")}, receiver, [&](bool ok) {
    done = true;
    result = ok;
  });
  EXPECT_FALSE(done);  // never inside the call
  ASSERT_TRUE(waitFor(done));
  EXPECT_TRUE(result);
  // prepare reported success without building: the key is neither cached nor under way, and the
  // call to of below builds the shape on the spot.
  EXPECT_EQ(sharedShapeCache().find(QStringLiteral("proef-1")), nullptr);
  EXPECT_FALSE(sharedShapeCache().underWay(QStringLiteral("proef-1")));
  EXPECT_FALSE(TreeShape::of(QStringLiteral("proef-1")).branches.empty());
}

TEST(ShapeCache, WorkerShapesEqualShapesBuiltOnTheUiThread) {
  ScopedEnv env;
  env.unset("VAMSU_TEST");
  // werk-a is listed twice on purpose; a repeated key must not upset the claim or the release.
  const QStringList keys{"werk-a", "werk-abc", "werk-", "werk-vamsu-begin", "werk-tafelboom", "werk-a"};
  bool done = false;
  bool result = false;
  QObject receiver;
  TreeShape::prepare(keys, receiver, [&](bool ok) {
    done = true;
    result = ok;
  });
  // The keys are marked inside the call to prepare, and no events have been handled here since, so
  // the marks must still stand.
  for (const QString& key : keys) EXPECT_TRUE(sharedShapeCache().underWay(key));
  ASSERT_TRUE(waitFor(done));
  EXPECT_TRUE(result);
  for (const QString& key : keys) {
    const TreeShape* cached = sharedShapeCache().find(key);
    ASSERT_NE(cached, nullptr) << key.toStdString();
    EXPECT_FALSE(sharedShapeCache().underWay(key));
    const auto here = TreeShape::buildAll({key});
    EXPECT_EQ(testing::dumpShape(*cached), testing::dumpShape(*here.front())) << key.toStdString();
  }
}

TEST(ShapeCache, AShapeBuiltOnDemandMeanwhileIsNeverReplaced) {
  ScopedEnv env;
  env.unset("VAMSU_TEST");
  const QString key = QStringLiteral("vak-haast");
  bool done = false;
  QObject receiver;
  TreeShape::prepare({key, QStringLiteral("vak-later")}, receiver, [&](bool) { done = true; });
  // The first frame cannot wait: it builds the shape itself, complete.
  const TreeShape* early = &TreeShape::of(key);
  EXPECT_FALSE(early->leaves.empty());
  ASSERT_TRUE(waitFor(done));
  // The worker's own shape for this key arrives later and must be dropped, because references
  // handed out by of still point to the early one.
  EXPECT_EQ(&TreeShape::of(key), early);
  EXPECT_NE(sharedShapeCache().find(QStringLiteral("vak-later")), nullptr);

  // A second prepare of cached keys has nothing to build.
  bool again = false;
  // The flag takes ok itself, so the wait below also needs a successful result.
  TreeShape::prepare({key}, receiver, [&](bool ok) { again = ok; });
  EXPECT_FALSE(sharedShapeCache().underWay(key));
  ASSERT_TRUE(waitFor(again));
}

// A view that needs a shape waits for it instead of building it again: for
// a key under way until the worker hands it over, for any other key after
// building it in the background; a key released without a shape (its
// build failed) is ready all the same, `of` builds it.
TEST(ShapeCache, WhenReadyWaitsForTheShapeUnderWayAndBuildsOthersInTheBackground) {
  ScopedEnv env;
  env.unset("VAMSU_TEST");
  const QString queued = QStringLiteral("wacht-rij"), alone = QStringLiteral("wacht-los");
  EXPECT_FALSE(TreeShape::ready(queued));
  TreeShape::prepare({queued});
  QObject receiver;
  bool queuedTold = false, aloneTold = false;
  TreeShape::whenReady(queued, receiver, [&] { queuedTold = true; });
  TreeShape::whenReady(alone, receiver, [&] { aloneTold = true; });
  EXPECT_TRUE(sharedShapeCache().underWay(alone)) << "a key nobody builds is built in the background";
  EXPECT_FALSE(queuedTold || aloneTold) << "never inside the call";
  ASSERT_TRUE(waitFor(queuedTold));
  EXPECT_TRUE(TreeShape::ready(queued));
  ASSERT_TRUE(waitFor(aloneTold));
  EXPECT_TRUE(TreeShape::ready(alone));

  bool cachedTold = false;
  TreeShape::whenReady(queued, receiver, [&] { cachedTold = true; });
  EXPECT_FALSE(cachedTold);
  ASSERT_TRUE(waitFor(cachedTold)) << "a cached key is told on the next turn";

  // A local cache lets the test play a failed build by hand: claim, then release without keep. The
  // waiting receiver must still be told, or its view would wait forever.
  ShapeCache cache;
  bool failedTold = false;
  cache.claim({QStringLiteral("kapot")});
  cache.await(QStringLiteral("kapot"), receiver, [&] { failedTold = true; });
  cache.release(QStringLiteral("kapot"));
  ASSERT_TRUE(waitFor(failedTold));
  {
    QObject gone;
    bool goneTold = false;
    cache.claim({QStringLiteral("weg")});
    cache.await(QStringLiteral("weg"), gone, [&] { goneTold = true; });
    cache.keep(QStringLiteral("weg"), build("weg"));
    // Even with the shape in place the receiver is not told inside keep. It then dies at the end
    // of this block, before any events are handled.
    EXPECT_FALSE(goneTold);
  }
  // Gives a call that is still queued its chance to run, now that its receiver and the flag it
  // writes to are gone.
  QCoreApplication::processEvents();
}

TEST(ShapeCache, AReceiverGoneBeforeTheWorkerEndsIsNotCalledAndTheShapesStay) {
  ScopedEnv env;
  const QStringList keys{"weg-a", "weg-b", "weg-c"};
  // The marker comes first because that pass leaves nothing in the cache, so the second pass
  // really has to build the same keys.
  for (const bool underTest : {true, false}) {
    if (underTest) {
      env.set("VAMSU_TEST", "true");
    } else {
      env.unset("VAMSU_TEST");
    }
    bool called = false;
    auto receiver = std::make_unique<QObject>();
    TreeShape::prepare(keys, *receiver, [&called](bool) { called = true; });
    // Destroyed before any events are handled, so the callback cannot have run yet.
    receiver.reset();
    bool settled = false;
    QObject witness;
    // The witness shows that callbacks are being delivered, but not that the first worker has
    // finished; the wait after it checks the keys for that.
    TreeShape::prepare(keys, witness, [&](bool) { settled = true; });
    ASSERT_TRUE(waitFor(settled));
    // The worker has let go of every key: its hand-back has run.
    vamsu::testing::waitUntil([&] {
      for (const QString& key : keys) {
        if (sharedShapeCache().underWay(key)) return false;
      }
      return true;
    });
    QCoreApplication::processEvents();
    EXPECT_FALSE(called) << underTest;
    if (!underTest) {
      // Shapes are expected only without the marker; they stay cached for later users although
      // nobody was left to be told.
      for (const QString& key : keys) EXPECT_NE(sharedShapeCache().find(key), nullptr) << key.toStdString();
    }
  }
}

}  // namespace
}  // namespace vamsu::app::tree
