// Fruit: the berries that hang from the twig ends, one for every week met.
#include "app/ui/tree/TreeFruit.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "app/data/tree/scene/Curves.h"
#include "app/data/tree/scene/Tones.h"
#include "app/ui/paint/SmallShapes.h"
#include "app/ui/tree/TreeColors.h"
#include "app/ui/tree/TreeFrame.h"

namespace vamsu::app::tree {

TreeFruit::TreeFruit(const TreeFrame& frame) : f_(frame), canvas_(frame.canvas) {}

// Hands out one berry per twig end in the order of shape.ends, the last one taking the fraction:
// 2.4 weeks give 1, 1 and 0.4. Ends that are skipped use up no week, so their berry moves on to a
// later end; weeks beyond the last usable end get no berry.
std::vector<std::pair<int, double>> TreeFruit::fruitSpots(const TreeShape& shape, double shown, double weeksMet,
                                                          double age) {
  std::vector<std::pair<int, double>> out;
  double n = weeksMet;
  for (int end : shape.ends) {
    if (n <= 0) break;
    if (shape.grown(end, shown) < 0.5) continue;
    // From age 1/6 the ends near the nest are kept free of fruit.
    if (age >= 1.0 / 6 && std::count(shape.nearNest().begin(), shape.nearNest().end(), end) > 0) continue;
    out.emplace_back(end, clamp01(n));
    n -= 1;
  }
  return out;
}

namespace {

struct FruitSpot {
  int end;
  double amount;
};

std::vector<FruitSpot> spotsOf(const TreeShape& shape, double shown, double weeksMet, double age) {
  std::vector<FruitSpot> out;
  for (const auto& [end, amount] : TreeFruit::fruitSpots(shape, shown, weeksMet, age)) out.push_back({end, amount});
  return out;
}

// A fixed value from 0 up to 1 per end, far apart for neighbours: end 1 gives 0.618, end 2 gives
// 0.236. Being derived from the index, it does not flicker between frames.
double spreadOf(int end) {
  const double x = end * 0.618034;
  return x - std::floor(x);
}

}  // namespace

// Draws either the stems or the berries, depending on the flag. Both kinds of call work out the
// same hanging places, so the two meet at the stem's end.
void TreeFruit::draw(bool stems) {
  const Look& look = f_.sc.look;
  // In a transition the current look may have no fruit yet while the target has, so the target is
  // asked too.
  if (look.weeksMet <= 0 && (!f_.sc.from || f_.sc.target.weeksMet <= 0)) return;
  const double b = std::max(0.32 * f_.L, 2.6);
  const auto nearNest = [this](int end) {
    return std::count(f_.shape.nearNest().begin(), f_.shape.nearNest().end(), end) > 0;
  };
  struct Hang {
    int end;
    double amount;
    double radius;
    double h;
  };
  std::vector<Hang> hangs;
  if (f_.sc.from) {
    const auto old = spotsOf(f_.shape, f_.sc.from->shown, f_.sc.from->weeksMet, f_.sc.from->age);
    const auto now = spotsOf(f_.shape, f_.sc.target.shown, f_.sc.target.weeksMet, f_.sc.target.age);
    const auto find = [](const std::vector<FruitSpot>& list, int end) -> const FruitSpot* {
      for (const FruitSpot& s : list) if (s.end == end) return &s;
      return nullptr;
    };
    std::vector<const FruitSpot*> added;
    for (const FruitSpot& s : now) if (!find(old, s.end)) added.push_back(&s);
    // New berries take their radius from the target's growth and age, so it does not depend on the
    // zoom of this frame.
    const double targetRadius =
        std::max(0.32 * f_.shape.leafLen * 0.9 * f_.sc.side *
                     zoom(f_.shape, f_.sc.target.shown, f_.p.fit, f_.sc.target.age),
                 2.6);
    // A berry present at both ends of the transition moves between its two amounts, one that goes
    // shrinks away by ease 0.55, and a new one ripens on its own later start.
    for (int end : f_.shape.ends) {
      const FruitSpot* o = find(old, end);
      const FruitSpot* n = find(now, end);
      if (o && n) {
        hangs.push_back({end, o->amount + (n->amount - o->amount) * f_.sc.ease, b, 1});
      } else if (o) {
        hangs.push_back({end, o->amount, b, 1 - smooth(f_.sc.ease / 0.55)});
      } else if (n) {
        const int j = static_cast<int>(std::find(added.begin(), added.end(), n) - added.begin());
        const int count = static_cast<int>(added.size());
        double x = 0.25;
        if (f_.sc.target.shown != f_.sc.from->shown) {
          x = clamp01((f_.shape.growthAt(end, 0.5) - f_.sc.from->shown) / (f_.sc.target.shown - f_.sc.from->shown));
          x = std::clamp(x, 0.25, 0.35);
        }
        // New berries start 0.06 of ease apart, the last at 0.58 at the latest. Three from 0.25
        // start at 0.25, 0.31 and 0.37; with eight the first is pulled forward to 0.16. Ripening
        // takes 0.6 of ease or whatever remains, so they are done by ease 1.
        const double start = std::clamp(x + 0.06 * j, 0.0, std::max(0.58 - 0.06 * (count - j - 1), 0.0));
        const double amount = n->amount * clamp01((f_.sc.ease - start) / std::min(1 - start, 0.6));
        hangs.push_back({end, amount, targetRadius, 1});
      }
    }
    if (f_.film) {
      for (Hang& hg : hangs) {
        // In the film a berry also waits for its twig, starting at 0.6 of the twig's final length
        // and unrestricted at full length. The tiny minimum guards the division for a twig that
        // has no length.
        const double full = std::max(f_.shape.grown(hg.end, f_.sc.target.shown), 1e-9);
        hg.amount = std::min(hg.amount, smooth((f_.r[hg.end] / full - 0.6) / 0.4));
      }
    }
  } else if (f_.film) {
    const auto spots = spotsOf(f_.shape, look.shown, look.weeksMet, look.age);
    // The rank counts spots whose twig has not sprouted yet as well, so a berry keeps its place in
    // the film's timing as twigs appear.
    for (std::size_t rank = 0; rank < spots.size(); ++rank) {
      const FruitSpot& spot = spots[rank];
      if (!(f_.r[spot.end] > 0)) continue;
      const double soon = f_.film->soon(static_cast<int>(rank), f_.shape.growthAt(spot.end, 0.85));
      hangs.push_back({spot.end, std::min(spot.amount, soon), b, 1});
    }
  } else {
    // The same rule as fruitSpots, but reading the lengths already worked out for this frame.
    double n = look.weeksMet;
    for (int end : f_.shape.ends) {
      if (n <= 0) break;
      if (f_.r[end] < 0.5 || (f_.A >= 1.0 / 6 && nearNest(end))) continue;
      hangs.push_back({end, clamp01(n), b, 1});
      n -= 1;
    }
  }

  const double stemWidth = std::max(0.18 * b, 0.7);
  const QColor shine = [&] {
    QColor c = mix(f_.p.fruit, QColor(Qt::white), 0.55);
    c.setAlphaF(0.85f * c.alphaF());
    return c;
  }();
  for (const Hang& hg : hangs) {
    if (hg.amount <= 0 || hg.h <= 0) continue;
    const int end = hg.end;
    const double spread = spreadOf(end);
    // With age the berries spread along their twigs: from 0.8 for a young tree towards 0.5 for the
    // ends with the highest spread. The stem length below uses the same value shifted by half a
    // turn, so place and length do not simply rise together.
    const double along = f_.A > 0 ? 0.8 - smooth(f_.A) * 0.3 * spread : 0.8;
    const double hang = f_.A > 0 ? 1 + smooth(f_.A) * 0.9 * (spreadOf(end) + 0.5 - std::floor(spread + 0.5)) : 1.0;
    const double u = (0.06 * std::sin(f_.shape.branches[end].phase + 1.6 * f_.w) + 0.12 * f_.G) * 0.55;
    const QPointF dir(std::sin(u), std::cos(u));
    const QPointF top = f_.px(end, along);
    double stemLength, berryRadius, beyond;
    if (hg.amount >= 1 && hg.h >= 1) {
      stemLength = 2 * hg.radius * hang;
      berryRadius = hg.radius;
      beyond = 0.8 * hg.radius;
    } else {
      // The stem comes first and has its full reach at amount 0.45, while the berry starts to
      // swell at 0.25. An amount of 0.4 thus has a nearly full stem with a small berry on it.
      const double grow = swell((hg.amount - 0.25) / 0.75);
      const double reach = smooth(hg.amount / 0.45);
      stemLength = 2 * hg.radius * hang * reach * hg.h;
      berryRadius = hg.radius * grow * hg.h;
      beyond = 0.8 * hg.radius * grow * hg.h;
    }
    const QPointF stemEnd = top + dir * stemLength;
    if (stems) {
      if (stemLength > 0) penLine(canvas_, top, stemEnd, stemWidth, f_.p.wood);
      continue;
    }
    if (berryRadius <= 0) continue;
    const QPointF centre = stemEnd + dir * beyond;
    canvas_.setPen(Qt::NoPen);
    canvas_.setBrush(f_.p.fruit);
    fillDisc(canvas_, centre, berryRadius);
    // The highlight, up and to the left of the centre, is left out below a radius of 3 pixels,
    // where it would be under a pixel in radius.
    if (berryRadius >= 3) {
      canvas_.setBrush(shine);
      fillDisc(canvas_, centre + QPointF(-0.32, -0.32) * berryRadius, 0.3 * berryRadius);
    }
  }
}

}  // namespace vamsu::app::tree
