// Polygon rings as circular doubly linked lists of vertices in one array, and the planar predicates on them.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <span>
#include <vector>

#include "foundation/cgmath/Point.h"

namespace geometry::detail {

using Point = cgmath::Point2<double>;

inline constexpr uint32_t kNoVertex = std::numeric_limits<uint32_t>::max();

// Coordinates are scaled to below 1, so this is some hundred units in the last place of the largest. Points computed
// by a rotation or a projection are rarely exactly on a line: one this near it counts as on it where that is safer.
inline constexpr double kRoundingWidth = 1e-14;

// Twice the signed area of the triangle abc: positive when a, b, c turn counter-clockwise, zero when collinear.
inline double Cross(Point a, Point b, Point c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// The larger of the two coordinate distances between a and b: a length as good as any for scaling a tolerance.
inline double Reach(Point a, Point b) {
  return std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
}

// Whether p lies inside the triangle abc or on its boundary, whichever way the triangle turns.
bool InTriangle(Point a, Point b, Point c, Point p);

// Whether p lies on the segment ab, its ends included.
bool OnSegment(Point a, Point b, Point p);

// Whether the segments pq and rs share at least one point.
bool SegmentsMeet(Point p, Point q, Point r, Point s);

struct RingVertex {
  Point at;
  uint32_t index = 0;  // of the input point, in the rings concatenated
  uint32_t prev = kNoVertex;
  uint32_t next = kNoVertex;
  bool removed = false;
};

// Several vertices may stand for one input point: joining rings and cutting one in two copy the vertices at both ends
// of the cut, so every vertex keeps its own two neighbours.
class PolygonRings {
 public:
  // Adds the points scaled by 2^exponent as a new ring in their order and returns its first vertex, or kNoVertex for
  // an empty span and once the thread's stop is asked for (the rings are then of no further use). `first_index` is
  // the input index of points[0].
  uint32_t AddRing(std::span<const Point> points, uint32_t first_index, int exponent);

  Point At(uint32_t v) const { return vertices_[v].at; }
  uint32_t Index(uint32_t v) const { return vertices_[v].index; }
  uint32_t Prev(uint32_t v) const { return vertices_[v].prev; }
  uint32_t Next(uint32_t v) const { return vertices_[v].next; }
  bool Removed(uint32_t v) const { return vertices_[v].removed; }

  // Twice the signed area enclosed by the ring through v.
  double TwiceArea(uint32_t v) const;
  // Turns the ring through v the other way.
  void Reverse(uint32_t v);
  // Unlinks v from its ring.
  void Remove(uint32_t v);
  // Marks every vertex of the ring through v removed, for a ring that is used up or given up.
  void RemoveRing(uint32_t v);
  // Removes repeated and collinear vertices from the ring through v, spikes included. Returns a remaining vertex, or
  // kNoVertex when the ring collapsed (all of it then removed) or the thread's stop was asked for (the ring then
  // partly simplified).
  uint32_t Simplify(uint32_t v);
  // Removes those of the given vertices, all of one ring, that repeat their successor's point or are the tip of a
  // spike (the ring running straight back), and so on for the neighbours of each vertex removed. Unlike Simplify it
  // keeps straight vertices, which triangles already cut off may still use. Returns a remaining vertex, or kNoVertex
  // when fewer than three remained (all of them then removed).
  uint32_t RemoveSpikes(std::initializer_list<uint32_t> around);

  // Links a to b through copies of both. With a and b on different rings this joins them into one ring through the
  // bridge ab; on one ring it cuts that ring along the diagonal ab into the ring a, b, ..., a.prev and the ring of the
  // copies. Returns the copy of b, whose successor is the copy of a.
  uint32_t Connect(uint32_t a, uint32_t b);

  // Whether the direction from vertex a to p points into the interior angle at a (its ring counter-clockwise); the
  // angle's two edges count as inside.
  bool LocallyInside(uint32_t a, Point p) const;
  // Whether p lies inside the ring through v by the even-odd rule; for a point on the ring either answer may come.
  bool Encloses(uint32_t v, Point p) const;

 private:
  uint32_t Copy(uint32_t v);
  bool IsSpikeOrRepeat(uint32_t v) const;

  std::vector<RingVertex> vertices_;
  std::vector<uint32_t> to_check_;  // kept between calls of RemoveSpikes to spare allocations
};

}  // namespace geometry::detail
