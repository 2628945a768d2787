// Linking, unlinking and simplifying polygon rings, and the planar predicates they are tested with.
#include "geometry/detail/PolygonRings.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "foundation/parallel/StopToken.h"

namespace geometry::detail {
namespace {

// The walks over a whole ring ask the stop once per this many vertices: a ring of a million points takes a good part
// of a second to add and simplify, but a vertex's step is too small to ask at each.
constexpr uint32_t kVerticesPerStopCheck = 4096;

bool StopDue(uint32_t step) {
  return step % kVerticesPerStopCheck == 0 && parallel::StopRequested();
}

int SideOf(Point a, Point b, Point c) {
  const double cross = Cross(a, b, c);
  return (cross > 0) - (cross < 0);
}

// Whether p, known to be on the line through a and b, lies between them.
bool WithinSpan(Point a, Point b, Point p) {
  return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
         p.y <= std::max(a.y, b.y);
}

// Whether the ring runs from `prev` to `at` and straight back towards `next`, to within kRoundingWidth at the spike's
// wide end.
bool IsSpike(Point prev, Point at, Point next) {
  const double along = (prev.x - at.x) * (next.x - at.x) + (prev.y - at.y) * (next.y - at.y);
  return along > 0 && std::abs(Cross(prev, at, next)) <= kRoundingWidth * std::max(Reach(prev, at), Reach(at, next));
}

}  // namespace

bool InTriangle(Point a, Point b, Point c, Point p) {
  const double ab = Cross(a, b, p);
  const double bc = Cross(b, c, p);
  const double ca = Cross(c, a, p);
  return (ab >= 0 && bc >= 0 && ca >= 0) || (ab <= 0 && bc <= 0 && ca <= 0);
}

bool OnSegment(Point a, Point b, Point p) {
  return Cross(a, b, p) == 0 && WithinSpan(a, b, p);
}

bool SegmentsMeet(Point p, Point q, Point r, Point s) {
  const int r_side = SideOf(p, q, r);
  const int s_side = SideOf(p, q, s);
  const int p_side = SideOf(r, s, p);
  const int q_side = SideOf(r, s, q);
  if (r_side != s_side && p_side != q_side) return true;
  return (r_side == 0 && WithinSpan(p, q, r)) || (s_side == 0 && WithinSpan(p, q, s)) ||
         (p_side == 0 && WithinSpan(r, s, p)) || (q_side == 0 && WithinSpan(r, s, q));
}

uint32_t PolygonRings::AddRing(std::span<const Point> points, uint32_t first_index, int exponent) {
  if (points.empty()) return kNoVertex;
  const auto first = static_cast<uint32_t>(vertices_.size());
  const auto count = static_cast<uint32_t>(points.size());
  for (uint32_t i = 0; i < count; ++i) {
    if (StopDue(i + 1)) return kNoVertex;
    const Point scaled{std::ldexp(points[i].x, exponent), std::ldexp(points[i].y, exponent)};
    vertices_.push_back({scaled, first_index + i, first + (i + count - 1) % count, first + (i + 1) % count});
  }
  return first;
}

double PolygonRings::TwiceArea(uint32_t v) const {
  double sum = 0;
  uint32_t p = v;
  do {
    const Point a = At(p);
    const Point b = At(Next(p));
    sum += (a.x - b.x) * (a.y + b.y);
    p = Next(p);
  } while (p != v);
  return sum;
}

void PolygonRings::Reverse(uint32_t v) {
  uint32_t p = v;
  do {
    std::swap(vertices_[p].prev, vertices_[p].next);
    p = Prev(p);  // the old successor
  } while (p != v);
}

void PolygonRings::Remove(uint32_t v) {
  RingVertex& vertex = vertices_[v];
  vertices_[vertex.prev].next = vertex.next;
  vertices_[vertex.next].prev = vertex.prev;
  vertex.removed = true;
}

void PolygonRings::RemoveRing(uint32_t v) {
  uint32_t p = v;
  do {
    vertices_[p].removed = true;
    p = Next(p);
  } while (p != v);
}

uint32_t PolygonRings::Simplify(uint32_t v) {
  // After a removal the walk steps back one vertex, whose angle has changed, and must then go once round the ring
  // without removing anything before it stops.
  uint32_t end = v;
  for (uint32_t step = 1;; ++step) {
    if (StopDue(step)) return kNoVertex;
    const RingVertex& vertex = vertices_[v];
    if (vertex.next == v) {
      vertices_[v].removed = true;
      return kNoVertex;
    }
    const Point before = At(vertex.prev);
    const Point after = At(vertex.next);
    if (vertex.at == after || Cross(before, vertex.at, after) == 0 || IsSpike(before, vertex.at, after)) {
      const uint32_t prev = vertex.prev;
      Remove(v);
      v = end = prev;
      continue;
    }
    v = vertex.next;
    if (v == end) return v;
  }
}

bool PolygonRings::IsSpikeOrRepeat(uint32_t v) const {
  const Point at = At(v);
  const Point prev = At(Prev(v));
  const Point next = At(Next(v));
  return at == next || IsSpike(prev, at, next);
}

uint32_t PolygonRings::RemoveSpikes(std::initializer_list<uint32_t> around) {
  to_check_.assign(around);
  uint32_t survivor = *around.begin();
  while (!to_check_.empty()) {
    const uint32_t v = to_check_.back();
    to_check_.pop_back();
    if (Removed(v)) continue;
    if (Prev(v) == Next(v)) {
      RemoveRing(v);
      return kNoVertex;
    }
    if (!IsSpikeOrRepeat(v)) continue;
    // The neighbour kept is alive after the last removal, and so when none follows.
    survivor = Prev(v);
    to_check_.insert(to_check_.end(), {Prev(v), Next(v)});
    Remove(v);
  }
  return survivor;
}

uint32_t PolygonRings::Copy(uint32_t v) {
  const RingVertex copy = vertices_[v];
  vertices_.push_back(copy);
  return static_cast<uint32_t>(vertices_.size() - 1);
}

uint32_t PolygonRings::Connect(uint32_t a, uint32_t b) {
  const uint32_t a_copy = Copy(a);
  const uint32_t b_copy = Copy(b);
  const uint32_t after_a = Next(a);
  const uint32_t before_b = Prev(b);

  vertices_[a].next = b;
  vertices_[b].prev = a;
  vertices_[a_copy].next = after_a;
  vertices_[after_a].prev = a_copy;
  vertices_[b_copy].next = a_copy;
  vertices_[a_copy].prev = b_copy;
  vertices_[before_b].next = b_copy;
  vertices_[b_copy].prev = before_b;
  return b_copy;
}

bool PolygonRings::LocallyInside(uint32_t a, Point p) const {
  const Point prev = At(Prev(a));
  const Point at = At(a);
  const Point next = At(Next(a));
  const bool left_of_outgoing = Cross(at, next, p) >= 0;
  const bool left_of_incoming = Cross(prev, at, p) >= 0;
  if (Cross(prev, at, next) >= 0) return left_of_outgoing && left_of_incoming;
  return left_of_outgoing || left_of_incoming;
}

bool PolygonRings::Encloses(uint32_t v, Point p) const {
  bool inside = false;
  uint32_t edge = v;
  do {
    const Point from = At(edge);
    const Point to = At(Next(edge));
    if ((from.y > p.y) != (to.y > p.y) && p.x < from.x + (p.y - from.y) / (to.y - from.y) * (to.x - from.x)) {
      inside = !inside;
    }
    edge = Next(edge);
  } while (edge != v);
  return inside;
}

}  // namespace geometry::detail
