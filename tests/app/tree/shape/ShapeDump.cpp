/*
 * Turns a tree shape into plain text that can be compared byte for byte. Small helpers each append
 * a piece to one string stream, and the two public functions call them in a fixed order, first for
 * the stored fields and then for values computed on request. Field order, labels and spacing are
 * all part of the result, so any edit here changes the text even when the shape stays the same.
 */
#include "tests/app/tree/shape/ShapeDump.h"

#include <cstdio>
#include <sstream>
#include <type_traits>

#include "app/data/tree/shape/GrowthFilm.h"

namespace vamsu::app::tree::testing {
namespace {

// %a writes the exact binary value, so two different finite doubles never share a text. The
// longest form of a 64-bit double takes about 24 characters, well within the buffer. C libraries
// may spell the same value differently; glibc writes 0.5 as 0x1p-1.
std::string hex(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%a", v);
  return buf;
}

std::string hex(Point p) { return hex(p.x) + "," + hex(p.y); }

// Writes a leading space and no newline, because the caller has already put the record name on the
// line and still adds its own fields. Branches and aged bones both go through here.
void bone(std::ostringstream& out, const Bone& b) {
  out << " from=" << hex(b.from) << " via=" << hex(b.via) << " to=" << hex(b.to) << " bow=" << hex(b.bow)
      << " wave=" << hex(b.wave);
}

// Leaves, fruits and elder leaves share this record and differ only in kind. The flags print as 0
// or 1, since the stream never gets boolalpha.
void leaf(std::ostringstream& out, const char* kind, std::size_t i, const Leaf& l) {
  out << kind << ' ' << i << " branch=" << l.branch << " along=" << hex(l.along) << " size=" << hex(l.size)
      << " phase=" << hex(l.phase) << " angle=" << hex(l.angle) << " birth=" << hex(l.birth) << " tip=" << l.tip
      << " first=" << l.first << " tilt=" << hex(l.tilt) << " light=" << hex(l.light) << " fades=" << l.fades
      << '\n';
}

template <class T>
void list(std::ostringstream& out, const char* name, const std::vector<T>& values) {
  out << name;
  for (const T& v : values) {
    // Doubles need hex here because a stream prints six significant digits by default, which would
    // hide small changes. Other element types are streamed as they are, and an empty list still
    // leaves its name on a line.
    if constexpr (std::is_same_v<T, double>) {
      out << ' ' << hex(v);
    } else {
      out << ' ' << v;
    }
  }
  out << '\n';
}

void plan(std::ostringstream& out, const TreeShape& shape, double g, double age) {
  const auto p = shape.lifeAt(g, age);
  out << "plan g=" << hex(g) << " age=" << hex(age) << " full=" << hex(p->full) << " end=" << hex(p->end)
      << " duration=" << hex(p->duration) << " young=" << hex(p->young) << " stretch=" << hex(p->stretch)
      << " slow=" << hex(p->slow) << " seedClock=" << hex(p->seedClock) << " growEnd=" << hex(p->growEnd)
      << " sprout=" << hex(p->sprout) << " straight=" << hex(p->straightFrom) << "," << hex(p->straightTo)
      << " open=" << hex(p->openFrom) << "," << hex(p->openTo) << " hookIn=" << hex(p->hookIn)
      << " gone=" << hex(p->goneAt) << "," << hex(p->goneSpan);
  // The knot is optional, so its part of the line is missing when the plan has none; that absence
  // is itself compared.
  if (p->knot) {
    out << " knot=" << hex(p->knot->time) << "," << hex(p->knot->value) << "," << hex(p->knot->slopeIn) << ","
        << hex(p->knot->slopeMid) << "," << hex(p->knot->slopeOut);
  }
  out << '\n';
  list(out, "leafStart", p->leafStart);
  list(out, "elderStart", p->elderStart);
  list(out, "camera", p->camera);
}

}  // namespace

std::string dumpShape(const TreeShape& s) {
  std::ostringstream out;
  out << "leafForm=" << s.leafForm << " leafLen=" << hex(s.leafLen) << " limbCount=" << s.limbCount
      << " nestFork=" << s.nestFork << " squirrelLimb=" << s.squirrelLimb << '\n';
  for (std::size_t i = 0; i < s.branches.size(); ++i) {
    const Branch& b = s.branches[i];
    out << "branch " << i;
    bone(out, b);
    // tipChild and reach are looked up by the branch's own index, so the record joins values kept
    // outside the Branch with those inside it.
    out << " depth=" << b.depth << " limb=" << b.limb << " parent=" << b.parent << " at=" << hex(b.at)
        << " phase=" << hex(b.phase) << " width=" << hex(b.width) << " tipWidth=" << hex(b.tipWidth)
        << " birth=" << hex(b.birth) << " span=" << hex(b.span) << " twig=" << b.twig << " cut=" << b.cut
        << " tipChild=" << s.tipChild[i] << " reach=" << hex(s.reach(static_cast<int>(i))) << '\n';
  }
  for (std::size_t i = 0; i < s.old.size(); ++i) {
    out << "old " << i;
    bone(out, s.old[i]);
    // turns runs parallel to old: entry i belongs to the same branch in both.
    out << " turn=" << hex(s.turns[i]) << '\n';
  }
  for (std::size_t i = 0; i < s.leaves.size(); ++i) leaf(out, "leaf", i, s.leaves[i]);
  for (std::size_t i = 0; i < s.fruits.size(); ++i) leaf(out, "fruit", i, s.fruits[i]);
  for (std::size_t i = 0; i < s.elder.size(); ++i) leaf(out, "elder", i, s.elder[i]);
  out << "earlyLimbs";
  for (const auto& [limb, birth] : s.earlyLimbs) out << ' ' << limb << '=' << hex(birth);
  out << '\n';
  list(out, "ends", s.ends);
  list(out, "regrow", s.regrow);
  out << "fallen";
  for (const Point p : s.fallen) out << ' ' << hex(p);
  out << '\n';
  for (const Knot& k : s.knots) {
    out << "knot branch=" << k.branch << " along=" << hex(k.along) << " side=" << hex(k.side)
        << " showAge=" << hex(k.showAge) << '\n';
  }
  for (const Stub& k : s.stubs) {
    out << "stub branch=" << k.branch << " along=" << hex(k.along) << " side=" << hex(k.side)
        << " length=" << hex(k.length) << " showAge=" << hex(k.showAge) << '\n';
  }
  for (const GroundLine& l : s.roots) {
    out << "root side=" << hex(l.side) << " a=" << hex(l.a) << " b=" << hex(l.b) << " showAge=" << hex(l.showAge)
        << '\n';
  }
  for (const GroundLine& l : s.crawl) {
    out << "crawl side=" << hex(l.side) << " a=" << hex(l.a) << " b=" << hex(l.b) << " showAge=" << hex(l.showAge)
        << '\n';
  }
  out << "hollow height=" << hex(s.hollow.height) << " offset=" << hex(s.hollow.offset) << '\n';
  out << "stemLength=" << hex(s.stemLength()) << " firstTwig=" << hex(s.firstTwig()) << '\n';
  list(out, "nearNest", s.nearNest());
  return out.str();
}

std::string dumpDerived(const TreeShape& s) {
  std::ostringstream out;
  list(out, "fills", s.fills());
  list(out, "fillSlopes", s.fillSlopes());
  for (const double g : {0.0, 0.05, 0.12, 0.3, 0.6, 1.0}) {
    const Measure m = s.measure(g);
    out << "measure g=" << hex(g) << " area=" << hex(m.area) << " halfWidth=" << hex(m.halfWidth)
        << " height=" << hex(m.height) << '\n';
  }
  for (const double age : {0.25, 1.0}) {
    // The label spells out g=1 by hand, so it has to change together with the growth passed to
    // fillAt.
    out << "fillAt g=1 age=" << hex(age) << " " << hex(s.fillAt(1.0, age)) << '\n';
  }
  // One plan is for a young tree without age, the other for a full-grown tree with age, so both
  // ends of the film code leave a trace.
  plan(out, s, 0.12, 0.0);
  plan(out, s, 1.0, 0.6);
  return out.str();
}

}  // namespace vamsu::app::tree::testing
