/*
 * Checks the tree painter at three depths: the scene it derives from its parameters, the drawing
 * operations it sends to a recording device, and the finished pixels. Recorded items are mostly
 * found by colour, so a changed colour in the painter can make a count here go to zero. Wood,
 * foliage, leaves and residents are also driven directly through a TreeFrame, which has to be set
 * up first. The golden tests at the end compare whole pictures with stored ones, with direct fills
 * on and then off.
 */
#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

#include "PaintHelpers.h"
#include "app/data/tree/scene/Curves.h"
#include "app/data/tree/scene/Sky.h"
#include "app/data/tree/shape/GrowthFilm.h"
#include "app/data/tree/shape/TreeShape.h"
#include "app/ui/theme/AppColors.h"
#include "app/ui/tree/LandPainter.h"
#include "app/ui/tree/LeafStamp.h"
#include "app/ui/tree/TreeFoliage.h"
#include "app/ui/tree/TreeFrame.h"
#include "app/ui/tree/TreeFruit.h"
#include "app/ui/tree/TreeResidents.h"
#include "app/ui/tree/TreeWood.h"
#include "app/ui/paint/DirectFill.h"
#include "app/ui/tree/TreePainter.h"

using namespace vamsu::app;
using namespace vamsu::app::tree;
using namespace paint_test;

namespace {

// Items with these colours stand for the owl's eyes and the fireflies in the counts below. They
// are written out here, so they have to follow the painter when its colours change.
const QColor kIris = QColor::fromRgba(0xFFFFE08A);
const QColor kPupil = QColor::fromRgba(0xFF141416);
const QColor kFirefly = QColor::fromRgba(0xFFE8A23A);  // on the light background

// The one shape used throughout. The params keep its address and no copy, and the leaf and fruit
// counts as well as the golden pictures depend on it.
const TreeShape& shapeOf() { return TreeShape::of("vak-7"); }

Moment noon() { return localMoment(QDate(2026, 6, 21), 13, 0, 0); }
Moment night() { return localMoment(QDate(2026, 6, 21), 23, 45, 0); }

TreeState grown(double age = 0) {
  TreeState s;
  s.growth = 1;
  s.age = age;
  return s;
}

// Fixes every input that would otherwise vary between runs: the clock is 0 and the sky is that of
// one set moment. Tests change single fields afterwards, and read colours such as wood, soft and
// fruit back from the params to recognise what was drawn.
TreePainter::Params treeParams(const TreeState& state, bool dark = false) {
  const AppColors& c = dark ? AppColors::dark() : AppColors::light();
  TreePainter::Params p;
  p.shape = &shapeOf();
  p.state = state;
  p.clock = 0;
  p.colourWith(c, c.course(0));
  p.sky = noon();
  return p;
}

std::vector<Drawn> record(const TreePainter& painter, int side = 400) {
  RecordingDevice device(side, side);
  QPainter canvas(&device);
  painter.paint(canvas, QSizeF(side, side));
  // Painting is ended before the items are read, so the recording is complete and no painter is
  // active on the device when it goes out of scope.
  canvas.end();
  return device.items();
}

QImage render(const TreePainter& painter, int side, const QColor& background) {
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(background);
  QPainter canvas(&image);
  painter.paint(canvas, QSizeF(side, side));
  canvas.end();
  return image;
}

// A frame set up for a painter at a box side, drawing into a recorder.
struct FrameAt {
  // The order of these members matters, because they are constructed in it: the canvas needs the
  // device, the frame needs the canvas and the painter's own params, and setUp runs on the
  // finished frame. The canvas is also destroyed before its device.
  RecordingDevice device;
  QPainter canvas;
  TreePainter painter;
  TreeFrame frame;
  bool shown;

  // The tree stands at the middle of the box, 6 % of the side above the bottom edge: for side 400
  // that is the point (200, 376).
  FrameAt(const TreePainter::Params& params, int side)
      : device(side, side),
        canvas(&device),
        painter(params),
        frame(painter.params(), canvas, QPointF(side / 2.0, side - 0.06 * side), painter.sceneOf(side)),
        shown(frame.setUp()) {}
  ~FrameAt() { canvas.end(); }
};

// Params has no field for the nest, so its colour is mixed here from three that it does have. The
// painter must arrive at the same mix, or the counts of nest items drop to zero.
QColor nestColour(const TreePainter::Params& p) { return mixed(mixed(p.soft, p.accent, 0.22), p.wood, 0.12); }

}  // namespace

TEST(TreePainter, AnEmptyPlotDrawsOnlyTheStrokedMound) {
  TreeState empty;
  for (double grow : {1.0, 0.5, 0.2}) {
    TreePainter::Params p = treeParams(empty);
    p.grow = grow;
    const auto items = record(TreePainter(p), 400);
    ASSERT_EQ(items.size(), 1u) << grow;
    EXPECT_EQ(items[0].kind, Drawn::Stroke);
    // Below a grow of 1 one eased share both fades the mound and narrows it. At grow 1 its path is
    // 0.9 x 0.07 x 400 = 25.2 px wide; the rounded pen ends lie outside the path's bounds and are
    // not part of that width.
    const double a = grow >= 1 ? 1.0 : smooth(grow);
    EXPECT_NEAR(items[0].colour().alphaF(), p.soft.alphaF() * a, 0.002);
    EXPECT_NEAR(items[0].path.boundingRect().width(), 0.9 * 0.07 * 400 * a, 1e-3);
    EXPECT_EQ(items[0].pen.capStyle(), Qt::RoundCap);
  }
}

TEST(TreePainter, ModesChooseTheScene) {
  // A fresh tick started 0.525 s ago shows the fresh value halfway.
  TreeState state = grown();
  state.fresh = 4;
  TreePainter::Params p = treeParams(state);
  // The tick runs from 2 to the state's own 4, so halfway is 3. At clock 12, two seconds after the
  // start, it is over and 4 stays.
  p.tickFrom = 2;
  p.tickAt = 10;
  p.clock = 10.525;
  EXPECT_DOUBLE_EQ(TreePainter(p).sceneOf(400).look.fresh, 3);
  p.clock = 12;
  EXPECT_DOUBLE_EQ(TreePainter(p).sceneOf(400).look.fresh, 4);

  // A sprout from stage 18 at mix 0.5 shows stage 39; with grow 0.4 the film
  // progress is the grow value whatever mix is.
  TreeState seedling;
  seedling.growth = 0.01;
  TreePainter::Params sprout = treeParams(seedling);
  sprout.sprouting = true;
  sprout.mix = 0.5;
  // The stage moves from the sprout stage towards 60 as mix goes to 1: 18 + 0.5 x (60 - 18) = 39.
  sprout.sproutStage = 18;
  TreeScene scene = TreePainter(sprout).sceneOf(400);
  ASSERT_TRUE(scene.firstStage.has_value());
  EXPECT_DOUBLE_EQ(*scene.firstStage, 39);
  EXPECT_TRUE(scene.soil);
  sprout.grow = 0.4;
  scene = TreePainter(sprout).sceneOf(400);
  EXPECT_FALSE(scene.firstStage.has_value());
  EXPECT_DOUBLE_EQ(scene.progress, 0.4);

  // A blend at mix 0 draws the `from` look; at 1 the state's own.
  Look from = Look::of(grown());
  // Makes the old look differ from the state's own; with equal looks the checks at mix 0 and mix 1
  // could not tell which one was drawn.
  from.shown = 0.4;
  TreePainter::Params blend = treeParams(grown());
  blend.from = from;
  blend.mix = 0;
  EXPECT_EQ(TreePainter(blend).sceneOf(400).look, from);
  blend.mix = 1;
  EXPECT_EQ(TreePainter(blend).sceneOf(400).look, Look::of(grown()));

  // The first minute draws the state after 60 s, at the stage of its seconds.
  TreePainter::Params first = treeParams(TreeState{});
  FirstMinute minute;
  minute.moving = true;
  minute.after = seedling;
  first.first = minute;
  first.firstBase = 40;
  first.firstStill = true;
  scene = TreePainter(first).sceneOf(400);
  EXPECT_DOUBLE_EQ(*scene.firstStage, 31);
  EXPECT_EQ(scene.state, seedling);
}

TEST(TreePainter, LockScreenShowsMiddayWithTheNestButNoOwlSquirrelOrFireflies) {
  // The lock screen ignores the given moment, so noon and night must both end at the middle of the
  // day, 0.5. An ordinary noon picture of a tree this old does show the squirrel, as the next test
  // checks, so its absence here comes from lockScreen.
  for (Moment sky : {noon(), night()}) {
    TreePainter::Params p = treeParams(grown(1));
    p.lockScreen = true;
    p.sky = sky;
    FrameAt f(p, 600);
    ASSERT_TRUE(f.shown);
    ASSERT_TRUE(f.frame.sky.day.has_value());
    EXPECT_DOUBLE_EQ(*f.frame.sky.day, 0.5);
    const auto items = record(TreePainter(p), 600);
    EXPECT_GT(countColour(items, nestColour(p)), 0);
    EXPECT_EQ(countColour(items, kIris), 0);
    EXPECT_EQ(countRgb(items, kFirefly), 0);
    EXPECT_EQ(countColour(items, QColor::fromRgba(0xFF9A5E38)), 0);  // the squirrel's fur
  }
  // The nest comes at age 1/6.
  TreePainter::Params young = treeParams(grown(0.16));
  young.lockScreen = true;
  EXPECT_EQ(countColour(record(TreePainter(young), 600), nestColour(young)), 0);
  TreePainter::Params old = treeParams(grown(1.0 / 6));
  old.lockScreen = true;
  EXPECT_GT(countColour(record(TreePainter(old), 600), nestColour(old)), 0);
}

TEST(TreePainter, OwlByNightSquirrelByDayNoSquirrelInAFilm) {
  TreePainter::Params p = treeParams(grown(1));
  p.sky = night();
  auto items = record(TreePainter(p), 600);
  EXPECT_GT(countColour(items, kIris), 0);
  EXPECT_GT(countRgb(items, kFirefly), 0);
  EXPECT_EQ(countColour(items, QColor::fromRgba(0xFF9A5E38)), 0);
  p.sky = noon();
  items = record(TreePainter(p), 600);
  EXPECT_EQ(countColour(items, kIris), 0);
  EXPECT_GT(countColour(items, QColor::fromRgba(0xFF9A5E38)), 0);
  // Any film would do, but this one is nearly finished: a grow of 0.98 still gives the frame a
  // film, and that alone removes the squirrel although it is noon.
  p.grow = 0.98;
  FrameAt film(p, 600);
  ASSERT_TRUE(film.frame.film.has_value());
  EXPECT_EQ(TreeResidents(film.frame, std::nullopt, {}).squirrelShare(), 0);
  EXPECT_EQ(countColour(record(TreePainter(p), 600), QColor::fromRgba(0xFF9A5E38)), 0);
}

TEST(TreePainter, OwlIsInvisibleExactlyAtSunsetAndSunrise) {
  TreePainter::Params p = treeParams(grown(1));
  p.sky = night();
  FrameAt f(p, 600);
  TreeWood wood(f.frame);
  // The wood is drawn first, because the residents are built from the hole and the trunk that it
  // reports.
  wood.draw();
  ASSERT_TRUE(wood.hole().has_value());
  const TreeResidents residents(f.frame, wood.hole(), wood.trunk());
  // The residents look at the frame's sky on each call, so it can be swapped under them here. The
  // first value is the progress of the day and the second that of the night; night 0 is sunset and
  // night 1 is sunrise, where the owl must have vanished to leave no jump.
  f.frame.sky = {std::nullopt, 0.0};
  EXPECT_EQ(residents.owlShare(), 0);
  f.frame.sky = {std::nullopt, 1.0};
  EXPECT_EQ(residents.owlShare(), 0);
  // A progress of 0.02 gives the eased value of one half, so the owl fades in over the first 0.04
  // of the night.
  f.frame.sky = {std::nullopt, 0.02};
  EXPECT_NEAR(residents.owlShare(), smooth(0.5), 1e-12);
  f.frame.sky = {std::nullopt, 0.5};
  EXPECT_EQ(residents.owlShare(), 1);
  f.frame.sky = {1.0, std::nullopt};
  EXPECT_EQ(residents.owlShare(), 0);
  // Fireflies come in over the last part of the day.
  f.frame.sky = {0.84, std::nullopt};
  EXPECT_EQ(residents.fireflyShare(), 0);
  f.frame.sky = {0.96, std::nullopt};
  EXPECT_EQ(residents.fireflyShare(), 1);
}

TEST(TreePainter, FootPartsNeedTheirTrunkWidth) {
  // Over many box sizes: bark lines exactly from 14 px of trunk at the
  // ground, moss from 8 px, a hole (and so an owl) from 9 px at the hollow.
  TreePainter::Params p = treeParams(grown(1));
  p.sky = night();
  // These tallies prove that the sweep met both sides of each threshold. Without them a shape that
  // is always too thin, or always thick enough, would pass unnoticed.
  int withBark = 0, withoutBark = 0, withHole = 0, withoutHole = 0;
  // Bark lines have the shade colour at one and a half times its opacity, capped at 1: an alpha of
  // 0.4 becomes 0.6, and one of 0.8 becomes 1.
  const QColor barkColour = QColor::fromRgbF(p.shade.redF(), p.shade.greenF(), p.shade.blueF(),
                                             std::min(1.5f * p.shade.alphaF(), 1.0f));
  for (int side = 30; side <= 500; side += 7) {
    FrameAt f(p, side);
    ASSERT_TRUE(f.shown);
    const double ground = std::max(f.frame.widthAt(0, 0), 0.9);
    // The trunk is measured at the nearest of 16 equal steps along its height, not at the exact
    // hollow. A height of 0.4 gives 6.4, so step 6, which is 0.375.
    const int j = std::clamp(static_cast<int>(std::lround(shapeOf().hollow.height * 16)), 0, 16);
    const double atHollow = std::max(f.frame.widthAt(0, j / 16.0), 0.9);
    const auto items = record(TreePainter(p), side);
    int bark = 0;
    for (const Drawn& d : items) {
      if (d.kind == Drawn::Stroke && near(d.colour(), barkColour)) ++bark;
    }
    TreeWood wood(f.frame);
    wood.draw();
    const bool hole = wood.hole().has_value();
    // Sizes that land almost on the threshold are left out, since a tiny difference between the
    // width measured here and the one used in drawing would decide them. The hollow gets a wider
    // margin, 0.3 px against 0.05.
    if (std::abs(ground - 14) > 0.05) {
      EXPECT_EQ(bark > 0, ground >= 14) << side << " " << ground;
      (ground >= 14 ? withBark : withoutBark) += 1;
    }
    if (std::abs(atHollow - 9) > 0.3) {
      EXPECT_EQ(hole, atHollow >= 9) << side << " " << atHollow;
      (hole ? withHole : withoutHole) += 1;
      // At night this tree has an owl, but it lives in the hole, so a trunk too thin for a hole
      // must show no eyes either.
      if (!hole) {
        EXPECT_EQ(countColour(items, kIris), 0);
      }
    }
  }
  EXPECT_GT(withBark, 0);
  EXPECT_GT(withoutBark, 0);
  EXPECT_GT(withHole, 0);
  EXPECT_GT(withoutHole, 0);
}

// Each piece of wood is its outline and the disc that rounds its tip, in
// one winding fill: the disc must add to the outline, never cancel it out
// where they overlap (which showed as a pale seam across every branch end).
TEST(TreePainter, TheTipDiscsRoundTheWoodWithoutCuttingIt) {
  const TreePainter::Params p = treeParams(grown(0.5));
  int discs = 0;
  for (const Drawn& d : record(TreePainter(p), 600)) {
    if (d.kind != Drawn::Fill || d.colour().rgb() != p.wood.rgb()) continue;
    const QList<QPolygonF> parts = d.path.toSubpathPolygons();
    // A single subpath is an outline without a disc and has nothing to check. Otherwise the disc
    // is expected to be the last subpath, so wood drawn in another order would make this test
    // probe the wrong part.
    if (parts.size() < 2) continue;
    const QPolygonF& disc = parts.last();
    const QRectF box = disc.boundingRect();
    const QPointF centre = box.center();
    const double radius = box.width() / 2;
    ++discs;
    // Probes a grid of 7 by 7 points a quarter radius apart and keeps those within 0.8 of the
    // radius, clear of the rim. The offset (3, 1) lies at 0.79 and is tested, (3, 2) at 0.90 is
    // not. With opposite windings the overlap would sum to zero and contains would be false there.
    for (int gx = -3; gx <= 3; ++gx) {
      for (int gy = -3; gy <= 3; ++gy) {
        const QPointF at = centre + QPointF(gx, gy) * (0.25 * radius);
        if (std::hypot(at.x() - centre.x(), at.y() - centre.y()) > 0.8 * radius) continue;
        ASSERT_TRUE(d.path.contains(at)) << "a hole in the wood at " << at.x() << "," << at.y();
      }
    }
  }
  // Makes sure that the filters above let enough pieces through for the loop to mean something.
  EXPECT_GT(discs, 10);
}

TEST(TreePainter, MidribFromThirteenPixels) {
  TreePainter::Params p = treeParams(grown());
  // A leaf length of a power of two keeps size x length exact.
  const double L = 64;
  struct Case {
    double pixels, open;
    int strokes;
  };
  // Each case gives the leaf's length in pixels, how far it is open and the midribs expected. The
  // lengths 12.9 and 13 enclose the threshold; the last two show that a long leaf still goes
  // without a midrib while it is hardly open.
  const Case cases[] = {{12.9, 1, 0}, {13, 1, 1}, {40, 1, 1}, {40, 0.3, 0}, {40, 0.9, 1}};
  for (const Case& c : cases) {
    RecordingDevice device(400, 400);
    QPainter canvas(&device);
    TreeFrame frame(p, canvas, QPointF(200, 376), TreePainter(p).sceneOf(400));
    frame.setUp();
    // Replaced after setUp and before the stamp is made, so that the size passed below, c.pixels /
    // L, comes out as exactly the wanted number of pixels.
    frame.L = L;
    LeafStamp(frame).draw(QPointF(100, 100), 0.3, c.pixels / L, Qt::green, c.open);
    canvas.end();
    int strokes = 0;
    for (const Drawn& d : device.items()) strokes += d.kind == Drawn::Stroke ? 1 : 0;
    EXPECT_EQ(strokes, c.strokes) << c.pixels << " open " << c.open;
  }
}

TEST(TreePainter, FruitOnePerWeekTheLastPartial) {
  const TreeShape& shape = shapeOf();
  // 2.4 weeks give two full fruits and a third at 0.4, in that order.
  const auto spots = TreeFruit::fruitSpots(shape, shown(1), 2.4, 0);
  ASSERT_EQ(spots.size(), 3u);
  EXPECT_EQ(spots[0].second, 1);
  EXPECT_EQ(spots[1].second, 1);
  EXPECT_NEAR(spots[2].second, 0.4, 1e-12);
  // From age 1/6 no fruit hangs near the nest.
  const auto old = TreeFruit::fruitSpots(shape, shown(1), 12, 1.0 / 6);
  for (const auto& [end, amount] : old) {
    EXPECT_EQ(std::count(shape.nearNest().begin(), shape.nearNest().end(), end), 0);
  }
  // If no ends were near the nest, the loop above would hold without testing anything.
  ASSERT_FALSE(shape.nearNest().empty());
  // A young sapling's ends are not all grown half: those are passed over.
  const auto sapling = TreeFruit::fruitSpots(shape, 0.3, 12, 0);
  for (const auto& [end, amount] : sapling) EXPECT_GE(shape.grown(end, 0.3), 0.5);

  // Drawn: two ripe berries of one radius and a smaller third.
  TreeState state = grown();
  state.weeksMet = 2;
  TreePainter::Params p = treeParams(state);
  p.state.weeksMet = 2;
  const auto two = record(TreePainter(p), 400);
  const int ripe = countColour(two, p.fruit);
  EXPECT_EQ(ripe, 2);
  TreePainter::Params partial = treeParams(grown());
  // The fraction comes in through the old look, which at mix 0 is drawn as it stands. The
  // unfinished third fruit has the same colour as the ripe ones, so it is counted too.
  partial.from = Look::of(grown());
  partial.from->weeksMet = 2.4;
  partial.mix = 0;
  EXPECT_EQ(countColour(record(TreePainter(partial), 400), partial.fruit), 3);
}

TEST(TreePainter, BlossomsOnEveryThirdFullyShownLeafWhileTheWeekIsMet) {
  TreeState state = grown();
  state.weekMet = true;
  TreePainter::Params p = treeParams(state);
  FrameAt f(p, 400);
  LeafStamp stamp(f.frame);
  const TreeFoliage foliage(f.frame, stamp);
  int full = 0;
  for (std::size_t i = 0; i < shapeOf().leaves.size(); ++i) {
    // The first value of the pair is the share of the leaf that is shown; blossoms count full
    // leaves only, so a leaf still unfolding does not shift the rhythm.
    if (foliage.shownOf(static_cast<int>(i)).first >= 1) ++full;
  }
  ASSERT_GT(full, 10);
  // The first of every three full leaves carries a blossom, so the count is a third rounded up: 12
  // leaves give 4, and 13 give 5.
  EXPECT_EQ(countColour(record(TreePainter(p), 400), p.blossom), (full + 2) / 3);
  p.state.weekMet = false;
  EXPECT_EQ(countColour(record(TreePainter(p), 400), p.blossom), 0);
  // Shed inner leaves of an old tree carry none.
  TreeState old = grown(1);
  old.weekMet = true;
  TreePainter::Params o = treeParams(old);
  FrameAt g(o, 400);
  LeafStamp oldStamp(g.frame);
  const TreeFoliage oldFoliage(g.frame, oldStamp);
  int kept = 0;
  int counted = 0;
  for (std::size_t i = 0; i < shapeOf().leaves.size(); ++i) {
    if (oldFoliage.shownOf(static_cast<int>(i)).first < 1) continue;
    // The counter moves on for every full leaf, before the leaf is known to be one that fades. A
    // shed leaf thus uses up its turn, and its blossom does not pass to the next leaf.
    if (counted++ % 3 == 0 && !shapeOf().leaves[i].fades) ++kept;
  }
  EXPECT_EQ(countColour(record(TreePainter(o), 400), o.blossom), kept);
}

TEST(TreePainter, FreshLeavesAreCapped) {
  EXPECT_TRUE(TreeFoliage::freshShares({1, 2, 3}, 0).empty());
  // fresh 10 over sizes summing to 20: the cap is 7.
  const auto shares = TreeFoliage::freshShares(std::vector<double>(10, 2.0), 10);
  // The outcome is that of a budget from which each lit leaf takes its size, here 7, 5, 3, 1. A
  // leaf gets the whole share while at least 1 is left, so the fourth is still full and the fifth
  // gets nothing.
  EXPECT_EQ(shares, (std::vector<double>{1, 1, 1, 1}));
  const auto fours = TreeFoliage::freshShares({4, 4, 4, 4, 4}, 10);
  // The sizes sum to 20 again, so the budget goes 7, 3 and is then spent after two leaves.
  EXPECT_EQ(fours, (std::vector<double>{1, 1}));
  // Small totals still light three units.
  const auto small = TreeFoliage::freshShares({1, 1, 1, 1}, 2.5);
  // In the proportion of the first case, 7 of 20, the cap would be 1.4 here. The minimum of three
  // lets the whole 2.5 through, which leaves 2.5, 1.5 and 0.5 for the three leaves.
  EXPECT_EQ(small, (std::vector<double>{1, 1, 0.5}));
}

TEST(TreePainter, AtClockZeroNothingMoves) {
  TreePainter::Params p = treeParams(grown(1));
  p.sky = night();
  // Returns the bounds of the fireflies and the number of pupils for one clock value, so that
  // position and wink can be compared between moving and still pictures.
  const auto firefliesAt = [&](double clock, bool moving) {
    TreePainter::Params q = p;
    q.clock = clock;
    q.moving = moving;
    std::vector<QRectF> out;
    int pupils = 0;
    for (const Drawn& d : record(TreePainter(q), 600)) {
      // Only solid fills count as a firefly; a gradient in the same colour would otherwise add to
      // the number and the bounds.
      if (d.kind == Drawn::Fill && d.brush.style() == Qt::SolidPattern && d.colour().rgb() == kFirefly.rgb()) {
        out.push_back(d.bounds());
      }
      if (d.kind == Drawn::Fill && d.colour().rgb() == kPupil.rgb()) ++pupils;
    }
    return std::make_pair(out, pupils);
  };
  const auto still = firefliesAt(5, false);
  EXPECT_EQ(still.first.size(), 6u);
  // Without moving the clock must have no influence at all, so 5 and 40 give identical bounds.
  // With it, the same clock value of 40 puts them elsewhere.
  EXPECT_EQ(still.first, firefliesAt(40, false).first);
  EXPECT_NE(still.first, firefliesAt(40, true).first);
  // The right eye winks 8.5 s into every 9.1 s, only while moving.
  EXPECT_EQ(firefliesAt(8.675, false).second, 2);
  // 8.675 lies 0.175 s into the wink, where one of the two pupils is hidden.
  EXPECT_EQ(firefliesAt(8.675, true).second, 1);
}

TEST(TreePainter, RepaintsOnlyForWhatChangesThePicture) {
  const TreePainter::Params base = treeParams(grown(0.5));
  const TreePainter old(base);
  // Edits one field of a copy and asks the new painter whether it must repaint over the old one,
  // so each line below tests a single field.
  const auto changed = [&](auto edit) {
    TreePainter::Params p = base;
    edit(p);
    return TreePainter(p).shouldRepaint(old);
  };
  EXPECT_FALSE(changed([](auto&) {}));
  EXPECT_FALSE(changed([](auto& p) { p.clock = 77; }));
  // The clock, lockScreen, ink and the second tone do not ask for a repaint by themselves. A
  // caller that changes only one of these gets no new picture through this check.
  EXPECT_FALSE(changed([](auto& p) { p.lockScreen = true; }));
  EXPECT_FALSE(changed([](auto& p) { p.ink = Qt::red; }));
  EXPECT_FALSE(changed([](auto& p) { p.tones[1] = Qt::red; }));
  EXPECT_TRUE(changed([](auto& p) { p.tones[0] = Qt::red; }));
  EXPECT_TRUE(changed([](auto& p) { p.state.growth = 0.9; }));
  EXPECT_TRUE(changed([](auto& p) { p.state.fresh = 1; }));
  EXPECT_TRUE(changed([](auto& p) { p.grow = 0.5; }));
  EXPECT_TRUE(changed([](auto& p) { p.fit = 0.5; }));
  EXPECT_TRUE(changed([](auto& p) { p.skyTick = 1; }));
  EXPECT_TRUE(changed([](auto& p) { p.firstBase = 3; }));
  EXPECT_TRUE(changed([](auto& p) { p.moving = true; }));
}

// --- Golden pictures -----------------------------------------------------------

namespace {

// Holds a function and not an image, so that the tests can paint the same picture afresh, twice in
// one run or with direct fills off.
struct Golden {
  const char* name;
  int side;
  std::function<QImage()> paint;
};

// The dark flag picks only the background here. The colours of the tree are already in the params,
// so both have to be made for the same theme.
QImage goldenTree(const TreePainter::Params& p, int side, bool dark) {
  const AppColors& c = dark ? AppColors::dark() : AppColors::light();
  return render(TreePainter(p), side, c.background);
}

std::vector<Golden> goldens() {
  std::vector<Golden> out;
  out.push_back({"tree-empty.png", 240, [] {
                   TreePainter::Params p = treeParams(TreeState{});
                   p.ground = true;
                   return goldenTree(p, 240, false);
                 }});
  out.push_back({"tree-first-minute.png", 240, [] {
                   TreePainter::Params p = treeParams(TreeState{});
                   FirstMinute minute;
                   minute.moving = true;
                   minute.after.growth = 0.01;
                   p.first = minute;
                   p.firstBase = 9;
                   p.ground = true;
                   return goldenTree(p, 240, false);
                 }});
  out.push_back({"tree-grown.png", 400, [] {
                   TreeState s = grown();
                   s.weekMet = true;
                   s.weeksMet = 4;
                   s.fresh = 3;
                   TreePainter::Params p = treeParams(s);
                   p.clock = 3.5;
                   return goldenTree(p, 400, false);
                 }});
  out.push_back({"tree-old-night.png", 500, [] {
                   const int side = 500;
                   TreeState s = grown(1);
                   s.weeksMet = 5;
                   TreePainter::Params p = treeParams(s, true);
                   p.sky = night();
                   p.clock = 5;
                   p.moving = true;
                   const AppColors& c = AppColors::dark();
                   QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
                   image.fill(c.background);
                   QPainter canvas(&image);
                   LandPainter::Params land;
                   land.clock = 5;
                   land.sky = night();
                   land.width = side;
                   land.height = 200;
                   land.dark = true;
                   land.colourWith(c);
                   land.meadow = {0.7, 0.5, 0.2, 0.1};
                   land.weights = {1, 1};
                   land.colours = {std::nullopt, c.course(0)};
                   // The land goes down first and the tree over it on the same canvas, since the
                   // tree has to cover the ground it stands on.
                   LandPainter(land).paint(canvas, image.size());
                   TreePainter(p).paint(canvas, QSizeF(side, side));
                   canvas.end();
                   return image;
                 }});
  // A forest at noon: the landscape with three trees of other ages
  // standing on it, as the forest section draws them.
  out.push_back({"forest-noon.png", 600, [] {
                   const int side = 600;
                   const AppColors& c = AppColors::light();
                   QImage image(side, 360, QImage::Format_ARGB32_Premultiplied);
                   image.fill(c.background);
                   QPainter canvas(&image);
                   LandPainter::Params land;
                   land.clock = 2;
                   land.sky = noon();
                   land.width = side;
                   land.height = 360;
                   land.dark = false;
                   land.colourWith(c);
                   land.meadow = {0.9, 0.3, 0.4, 0.2};
                   land.weights = {1, 2};
                   land.colours = {std::nullopt, c.course(0)};
                   LandPainter(land).paint(canvas, image.size());
                   const double ages[] = {0, 0.5, 1};
                   for (int k = 0; k < 3; ++k) {
                     TreePainter::Params p = treeParams(grown(ages[k]));
                     p.sky = noon();
                     p.clock = 2 + k;
                     p.moving = true;
                     canvas.save();
                     // The boxes are 200 px wide but start 180 px apart, at 40, 220 and 400, so
                     // neighbours overlap by 20 px and the last one ends exactly at the picture's
                     // edge, 600. Saving and restoring the canvas keeps the shifts from adding up.
                     canvas.translate(40 + k * 180, 110);
                     TreePainter(p).paint(canvas, QSizeF(200, 200));
                     canvas.restore();
                   }
                   canvas.end();
                   return image;
                 }});
  return out;
}

}  // namespace

TEST(TreePainter, GoldenPicturesPaintTheSameEveryRun) {
  // With this variable set to 1 the stored pictures are rewritten and not compared; the check that
  // two paintings are equal still runs.
  const bool update = qEnvironmentVariable("TIRLU_UPDATE_GOLDEN") == "1";
  QDir().mkpath(TREE_PAINT_PICTURES_DIR);
  for (const Golden& g : goldens()) {
    const QImage first = g.paint();
    // Painting twice in one process shows whether anything kept from the first time, such as a
    // cache, changes the second.
    const QImage second = g.paint();
    EXPECT_EQ(first, second) << g.name;
    // Written before the comparison, so the current picture is there to look at when the check
    // fails.
    first.save(QString(TREE_PAINT_PICTURES_DIR) + "/" + g.name);
    const QString golden = QString(TREE_PAINT_GOLDEN_DIR) + "/" + g.name;
    if (update) {
      QDir().mkpath(TREE_PAINT_GOLDEN_DIR);
      ASSERT_TRUE(first.save(golden));
      continue;
    }
    const QImage stored(golden);
    ASSERT_FALSE(stored.isNull()) << golden.toStdString() << " is missing: run with TIRLU_UPDATE_GOLDEN=1";
    // The sizes are checked first, because a comparison pixel by pixel only makes sense between
    // equal ones.
    ASSERT_EQ(stored.size(), first.size()) << g.name;
    EXPECT_LE(largestDifference(stored, first), 3) << g.name;
  }
}

// The direct fills switched off, every shape goes through QPainter: the
// same pictures, within what a direct fill may differ from QPainter's (4
// levels away from edges, as for one shape; on the edges of overlapping
// leaves up to 40 on about 1 % of the picture was measured).
TEST(TreePainter, GoldenPicturesPaintTheSameWithoutDirectFills) {
  // The stored pictures come from the test above, which leaves the switch alone, so the direct
  // fills have to be on at the start for the two ways to be compared.
  ASSERT_TRUE(DirectScope::enabled());
  DirectScope::setEnabled(false);
  for (const Golden& g : goldens()) {
    const QImage drawn = g.paint();
    // The prefix keeps these pictures beside those of the test above without overwriting them.
    drawn.save(QString(TREE_PAINT_PICTURES_DIR) + "/qpainter-" + g.name);
    const QImage stored(QString(TREE_PAINT_GOLDEN_DIR) + "/" + g.name);
    ASSERT_FALSE(stored.isNull()) << g.name;
    ASSERT_EQ(stored.size(), drawn.size()) << g.name;
    const Agreement agreed = agreement(stored, drawn);
    EXPECT_LE(agreed.flatWorst, 4) << g.name;
    // The limits leave room above the measured values: 64 against 40 levels at edges, and a share
    // under 2 % against about 1 %.
    EXPECT_LE(agreed.edgeWorst, 64) << g.name;
    EXPECT_LT(agreed.edgeShare, 0.02) << g.name;
  }
  DirectScope::setEnabled(true);
}
