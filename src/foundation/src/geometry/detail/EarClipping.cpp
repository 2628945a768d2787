// Ear clipping over a vertex grid, and the fallbacks it turns to when it is stuck.
#include "geometry/detail/EarClipping.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "foundation/parallel/StopToken.h"
#include "geometry/detail/VertexGrid.h"

namespace geometry::detail {
namespace {

// Splitting is the last resort, for rings from which no ear could be cut: mostly self-intersecting ones, on which the
// search for a diagonal can take steps in the cube of their size and still find none. So it gets this many steps
// (pairs of vertices looked at, and edges looked at for a pair) in all, a few tens of milliseconds' work.
constexpr uint64_t kSplitSteps = uint64_t{1} << 23;

// An ear test costs well under a microsecond on a convex stretch, where even asking the run's stop would show: it is
// asked once per this many candidates taken.
constexpr uint32_t kStepsPerStopCheck = 64;

// What has been tried on a ring before this pass round it, each step only after the one before found no ear.
enum class Attempt { kPlain, kSimplified, kCured, kSplit };

struct PendingRing {
  uint32_t start;
  Attempt attempt;
};

// Whether the direction from `corner` to q points inside the angle at `corner` of the counter-clockwise triangle
// (from, corner, to), by more than rounding: a neighbour exactly along an edge of the triangle does not.
bool IntoCorner(Point from, Point corner, Point to, Point q) {
  const double reach = Reach(corner, q);
  return Cross(from, corner, q) > kRoundingWidth * std::max(Reach(from, corner), reach) &&
         Cross(corner, to, q) > kRoundingWidth * std::max(Reach(corner, to), reach);
}

// Whether p lies inside the counter-clockwise triangle abc, on its boundary, or within kRoundingWidth of an edge.
bool NearTriangle(Point a, Point b, Point c, Point p) {
  const auto near_or_left = [p](Point from, Point to) {
    return Cross(from, to, p) >= -kRoundingWidth * Reach(from, to);
  };
  return near_or_left(a, b) && near_or_left(b, c) && near_or_left(c, a);
}

// Whether p lies on the ray from `from` through `through`, beyond `from`.
bool OnRay(Point from, Point through, Point p) {
  return Cross(from, through, p) == 0 &&
         (through.x - from.x) * (p.x - from.x) + (through.y - from.y) * (p.y - from.y) > 0;
}

// The vertices waiting to be tested as ears, first in first out, each at most once.
class EarCandidates {
 public:
  // Queues v unless it is waiting already.
  void Push(uint32_t v) {
    if (v < entry_.size() && entry_[v] != kNotWaiting) return;
    Append(v);
  }
  // Queues v at the back, whether or not it was waiting.
  void Defer(uint32_t v) { Append(v); }
  // The vertex first in line, or kNoVertex when none waits.
  uint32_t Pop() {
    while (next_ < order_.size()) {
      const uint32_t v = order_[next_++];
      if (entry_[v] == next_ - 1) {
        entry_[v] = kNotWaiting;
        return v;
      }
    }
    return kNoVertex;
  }
  void Clear() {
    for (size_t i = next_; i < order_.size(); ++i) entry_[order_[i]] = kNotWaiting;
    order_.clear();
    next_ = 0;
  }

 private:
  static constexpr size_t kNotWaiting = static_cast<size_t>(-1);

  void Append(uint32_t v) {
    if (v >= entry_.size()) entry_.resize(v + 1, kNotWaiting);
    entry_[v] = order_.size();
    order_.push_back(v);
  }

  std::vector<uint32_t> order_;
  size_t next_ = 0;
  std::vector<size_t> entry_;  // by vertex: its place in order_ while it waits
};

class EarCutter {
 public:
  EarCutter(PolygonRings& rings, uint32_t ring, std::vector<uint32_t>& triangles)
      : rings_(rings), grid_(rings, ring), triangles_(triangles) {}

  // Cuts ears from the ring through `start` until it is used up (kNoVertex) or a sweep all round it finds no ear (then
  // a vertex of what is left).
  uint32_t CutEars(uint32_t start);
  // Where an edge meets the edge after the next one, the ring twists over itself: cuts the twist off as a triangle.
  // Returns a vertex of the simplified remainder, or kNoVertex.
  uint32_t CureLocalIntersections(uint32_t start);
  // Splits the ring along the first diagonal found and queues both parts; false when there is none, or when the
  // steps for splitting have run out.
  bool Split(uint32_t start, std::vector<PendingRing>& pending);

 private:
  bool IsEar(uint32_t ear) const;
  // For an ear whose two edges the ring also runs along the other way, through a copy of the ear's tip: whether the
  // triangle lies outside the ring. Cutting ears where the ring touches itself can leave such a doubled path of no
  // width; where it bends, the angles at the two copies of the bend cover all round, so only the whole ring can tell
  // whether the triangle in the bend is inside it (as beside a bridge) or not (as beside a path that led out to a part
  // touching the rest at points, now cut away).
  bool RunsBackAlong(uint32_t ear) const;
  // Whether a and b, of one ring, each lie in the interior angle at the other: a diagonal between them starts inside.
  bool OpenTowardsEachOther(uint32_t a, uint32_t b) const;
  // Whether the segment between a and b of one ring meets none of its edges but at its ends, and runs inside it.
  bool ClearOfTheRing(uint32_t a, uint32_t b) const;
  // Appends the triangle turned counter-clockwise, unless it is flat to within rounding: a sliver between nearly
  // collinear points has no orientation to trust and is of no use to anyone.
  void Emit(uint32_t a, uint32_t b, uint32_t c);

  PolygonRings& rings_;
  VertexGrid grid_;
  EarCandidates candidates_;
  std::vector<uint32_t>& triangles_;
  uint64_t split_steps_left_ = kSplitSteps;
  uint32_t steps_ = 0;
};

uint32_t EarCutter::CutEars(uint32_t start) {
  // Cutting an ear changes the angles of its two neighbours only, so they are what is tested next; a vertex elsewhere
  // becomes an ear only when a vertex inside its triangle goes, and for that the whole ring is swept again once the
  // candidates run out. Without the neighbours first, a ring with few ears, such as a long winding band whose ears
  // sit at its ends, would cost a sweep round the whole ring for every ear.
  uint32_t kept = start;
  bool cut_since_sweep = true;
  candidates_.Clear();
  for (;;) {
    if (++steps_ % kStepsPerStopCheck == 0 && parallel::StopRequested()) return kNoVertex;
    if (rings_.Prev(kept) == rings_.Next(kept)) {
      rings_.RemoveRing(kept);
      return kNoVertex;
    }
    const uint32_t ear = candidates_.Pop();
    if (ear == kNoVertex) {
      if (!cut_since_sweep) return kept;
      cut_since_sweep = false;
      candidates_.Clear();
      uint32_t v = kept;
      do {
        candidates_.Push(v);
        v = rings_.Next(v);
      } while (v != kept);
      continue;
    }
    if (rings_.Removed(ear) || !IsEar(ear)) continue;

    const uint32_t prev = rings_.Prev(ear);
    const uint32_t next = rings_.Next(ear);
    Emit(prev, ear, next);
    rings_.Remove(ear);
    cut_since_sweep = true;
    // Where the ring touches itself, cutting an ear can leave a spike of no area, which no ear test would notice.
    kept = rings_.RemoveSpikes({prev, next});
    if (kept == kNoVertex) return kNoVertex;
    // The next vertex waits for its turn at the back: testing it at once would fan triangles out of `prev`, each
    // larger than the last. Taken in turns, they stay about the size of the ring's edges and the ear tests stay local.
    if (!rings_.Removed(prev)) candidates_.Push(prev);
    if (!rings_.Removed(next)) candidates_.Defer(next);
  }
}

bool EarCutter::RunsBackAlong(uint32_t ear) const {
  const Point a = rings_.At(rings_.Prev(ear));
  const Point b = rings_.At(ear);
  const Point c = rings_.At(rings_.Next(ear));
  return !rings_.Encloses(ear, {(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3});
}

bool EarCutter::IsEar(uint32_t ear) const {
  const Point a = rings_.At(rings_.Prev(ear));
  const Point b = rings_.At(ear);
  const Point c = rings_.At(rings_.Next(ear));
  if (Cross(a, b, c) <= 0) return false;

  // A part of the ring that reaches into the triangle must cross ac and turn back, and where it turns back it does
  // not turn left: so of the vertices away from the corners, only those that are not convex can spoil the ear, those
  // within rounding of an edge included. A vertex on a corner (the corner itself, or a copy of it made by a bridge, a
  // split or a touching ring) spoils it when one of its edges leads into the triangle from there, and may spoil it when
  // the ring runs back along both its edges.
  const Point low{std::min({a.x, b.x, c.x}) - kRoundingWidth, std::min({a.y, b.y, c.y}) - kRoundingWidth};
  const Point high{std::max({a.x, b.x, c.x}) + kRoundingWidth, std::max({a.y, b.y, c.y}) + kRoundingWidth};
  return !grid_.AnyNear(low, high, [&](uint32_t v) {
    const Point p = rings_.At(v);
    if (p.x < low.x || p.x > high.x || p.y < low.y || p.y > high.y) return false;
    const Point before = rings_.At(rings_.Prev(v));
    const Point after = rings_.At(rings_.Next(v));
    if (p == a) return IntoCorner(c, a, b, before) || IntoCorner(c, a, b, after);
    if (p == b && v != ear && OnRay(b, c, before) && OnRay(b, a, after)) return RunsBackAlong(ear);
    if (p == b) return IntoCorner(a, b, c, before) || IntoCorner(a, b, c, after);
    if (p == c) return IntoCorner(b, c, a, before) || IntoCorner(b, c, a, after);
    return NearTriangle(a, b, c, p) && Cross(before, p, after) <= 0;
  });
}

uint32_t EarCutter::CureLocalIntersections(uint32_t start) {
  uint32_t v = start;
  do {
    const uint32_t prev = rings_.Prev(v);
    const uint32_t next = rings_.Next(v);
    const uint32_t after = rings_.Next(next);
    const Point from = rings_.At(prev);
    const Point to = rings_.At(after);
    if (prev != next && prev != after && from != to && SegmentsMeet(from, rings_.At(v), rings_.At(next), to) &&
        rings_.LocallyInside(prev, to) && rings_.LocallyInside(after, from)) {
      Emit(prev, v, after);
      rings_.Remove(v);
      rings_.Remove(next);
      v = start = after;
    }
    v = rings_.Next(v);
  } while (v != start);
  return rings_.Simplify(v);
}

bool EarCutter::Split(uint32_t start, std::vector<PendingRing>& pending) {
  uint64_t length = 0;
  uint32_t v = start;
  do {
    ++length;
    v = rings_.Next(v);
  } while (v != start);

  uint32_t a = start;
  do {
    for (uint32_t b = rings_.Next(rings_.Next(a)); b != rings_.Prev(a); b = rings_.Next(b)) {
      // A pair costs a step; a pair whose ends open towards each other costs two walks round the ring more.
      if (split_steps_left_ == 0) return false;
      --split_steps_left_;
      if (!OpenTowardsEachOther(a, b)) continue;
      if (split_steps_left_ < 2 * length) return false;
      split_steps_left_ -= 2 * length;
      if (!ClearOfTheRing(a, b)) continue;

      const uint32_t b_copy = rings_.Connect(a, b);
      const uint32_t a_copy = rings_.Next(b_copy);
      grid_.Insert(a_copy);
      grid_.Insert(b_copy);
      for (const uint32_t part : {rings_.Simplify(a), rings_.Simplify(a_copy)}) {
        if (part != kNoVertex) pending.push_back({part, Attempt::kPlain});
      }
      return true;
    }
    a = rings_.Next(a);
  } while (a != start);
  return false;
}

bool EarCutter::OpenTowardsEachOther(uint32_t a, uint32_t b) const {
  const Point from = rings_.At(a);
  const Point to = rings_.At(b);
  return from != to && rings_.LocallyInside(a, to) && rings_.LocallyInside(b, from);
}

bool EarCutter::ClearOfTheRing(uint32_t a, uint32_t b) const {
  const Point from = rings_.At(a);
  const Point to = rings_.At(b);
  uint32_t v = a;
  do {
    const Point p = rings_.At(v);
    const Point q = rings_.At(rings_.Next(v));
    const bool at_an_end = p == from || p == to || q == from || q == to;
    if (!at_an_end && SegmentsMeet(p, q, from, to)) return false;
    v = rings_.Next(v);
  } while (v != a);
  return rings_.Encloses(a, {(from.x + to.x) / 2, (from.y + to.y) / 2});
}

void EarCutter::Emit(uint32_t a, uint32_t b, uint32_t c) {
  const Point pa = rings_.At(a);
  const Point pb = rings_.At(b);
  const Point pc = rings_.At(c);
  const double cross = Cross(pa, pb, pc);
  if (std::abs(cross) <= kRoundingWidth * std::max({Reach(pa, pb), Reach(pb, pc), Reach(pc, pa)})) return;
  if (cross < 0) std::swap(b, c);
  triangles_.insert(triangles_.end(), {rings_.Index(a), rings_.Index(b), rings_.Index(c)});
}

Attempt Following(Attempt attempt) {
  return static_cast<Attempt>(static_cast<int>(attempt) + 1);
}

}  // namespace

void ClipEars(PolygonRings& rings, uint32_t ring, std::vector<uint32_t>& triangles) {
  EarCutter cutter(rings, ring, triangles);
  std::vector<PendingRing> pending{{ring, Attempt::kPlain}};
  while (!pending.empty() && !parallel::StopRequested()) {
    auto [start, attempt] = pending.back();
    pending.pop_back();
    switch (attempt) {
      case Attempt::kPlain:
        break;
      case Attempt::kSimplified:
        start = rings.Simplify(start);
        break;
      case Attempt::kCured:
        start = cutter.CureLocalIntersections(start);
        break;
      case Attempt::kSplit:
        if (!cutter.Split(start, pending)) rings.RemoveRing(start);
        continue;
    }
    if (start == kNoVertex) continue;
    if (const uint32_t stuck = cutter.CutEars(start); stuck != kNoVertex) {
      pending.push_back({stuck, Following(attempt)});
    }
  }
}

}  // namespace geometry::detail
