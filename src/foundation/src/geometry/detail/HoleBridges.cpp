// Bridges from holes to the outer ring: cast a ray to the left of the hole, then look for a vertex the hole sees.
#include "geometry/detail/HoleBridges.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "foundation/parallel/StopToken.h"

namespace geometry::detail {
namespace {

bool LeftOf(Point a, Point b) {
  return a.x < b.x || (a.x == b.x && a.y < b.y);
}

uint32_t LeftmostVertex(const PolygonRings& rings, uint32_t ring) {
  uint32_t leftmost = ring;
  for (uint32_t v = rings.Next(ring); v != ring; v = rings.Next(v)) {
    if (LeftOf(rings.At(v), rings.At(leftmost))) leftmost = v;
  }
  return leftmost;
}

// A vertex of the ring through `outer` at a point that the hole's leftmost vertex sees, or kNoVertex when that vertex
// lies outside the ring. Where several vertices share that point, the one returned may not be the one facing the hole.
//  1. When the hole vertex lies on the ring, the hole touches it there: the vertex there, or the left end of the edge.
//  2. Of the edges crossing the ray to the left of the hole vertex from above to below (those with the interior on the
//     ray's side, the ring being counter-clockwise), take the one that the ray meets nearest.
//  3. That edge's left end is seen unless a vertex lies inside the triangle it forms with the hole vertex and the
//     hit point; then the vertex there seen at the smallest angle from the ray is, the nearest one on a tie.
uint32_t FindBridgeEnd(const PolygonRings& rings, uint32_t hole_vertex, uint32_t outer) {
  const Point hole = rings.At(hole_vertex);
  double hit_x = -std::numeric_limits<double>::infinity();
  uint32_t candidate = kNoVertex;
  uint32_t v = outer;
  do {
    const uint32_t next = rings.Next(v);
    const Point from = rings.At(v);
    const Point to = rings.At(next);
    if (OnSegment(from, to, hole)) {
      if (from == hole) return v;
      if (to == hole) return next;
      return from.x < to.x ? v : next;
    }
    if (from.y >= hole.y && hole.y >= to.y && from.y != to.y) {
      // Exact at either end: the step from `from` is zero there, and the other end is taken as it is.
      const double x = to.y == hole.y ? to.x : from.x + (hole.y - from.y) / (to.y - from.y) * (to.x - from.x);
      if (x <= hole.x && x > hit_x) {
        hit_x = x;
        candidate = from.x < to.x ? v : next;
      }
    }
    v = next;
  } while (v != outer);
  if (candidate == kNoVertex || !rings.Encloses(outer, hole)) return kNoVertex;

  const Point hit{hit_x, hole.y};
  const Point end = rings.At(candidate);
  if (end == hit) return candidate;

  uint32_t best = candidate;
  double best_tangent = std::abs(hole.y - end.y) / (hole.x - end.x);
  v = outer;
  do {
    const Point p = rings.At(v);
    if (p.x >= end.x && p.x < hole.x && InTriangle(hole, hit, end, p) && rings.LocallyInside(v, hole)) {
      const double tangent = std::abs(hole.y - p.y) / (hole.x - p.x);
      if (tangent < best_tangent || (tangent == best_tangent && p.x > rings.At(best).x)) {
        best = v;
        best_tangent = tangent;
      }
    }
    v = rings.Next(v);
  } while (v != outer);
  return best;
}

// Of the vertices at the point of `end` (copies made by earlier bridges, or where the ring touches itself), one whose
// interior angle holds the direction to `toward`; `end` when none does.
uint32_t CopyFacing(const PolygonRings& rings, uint32_t outer, uint32_t end, Point toward) {
  if (rings.LocallyInside(end, toward)) return end;
  uint32_t v = outer;
  do {
    if (rings.At(v) == rings.At(end) && rings.LocallyInside(v, toward)) return v;
    v = rings.Next(v);
  } while (v != outer);
  return end;
}

}  // namespace

uint32_t BridgeHoles(PolygonRings& rings, uint32_t outer, std::span<const uint32_t> holes) {
  std::vector<uint32_t> leftmost;
  leftmost.reserve(holes.size());
  for (const uint32_t hole : holes) leftmost.push_back(LeftmostVertex(rings, hole));
  std::ranges::stable_sort(leftmost, [&](uint32_t a, uint32_t b) { return LeftOf(rings.At(a), rings.At(b)); });

  for (const uint32_t hole_vertex : leftmost) {
    if (parallel::StopRequested()) return kNoVertex;
    uint32_t bridge_end = FindBridgeEnd(rings, hole_vertex, outer);
    if (bridge_end == kNoVertex) continue;
    // A hole touching the ring at a vertex lies in the angle of the right copy, and so do its edges from there.
    const bool touching = rings.At(bridge_end) == rings.At(hole_vertex);
    bridge_end = CopyFacing(rings, outer, bridge_end, rings.At(touching ? rings.Next(hole_vertex) : hole_vertex));
    const uint32_t hole_copy = rings.Connect(bridge_end, hole_vertex);
    // A hole touching the ring, or a bridge running along an edge, leaves repeated points or a spike behind.
    outer = rings.RemoveSpikes({bridge_end, hole_vertex, hole_copy, rings.Next(hole_copy)});
    if (outer == kNoVertex) return kNoVertex;
  }
  return outer;
}

}  // namespace geometry::detail
