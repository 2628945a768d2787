// Region selection searches its boundary through a box tree and a vertex grid; these tests hold it to the plain
// scans it replaced (every pair of sides, every side for a clearance, every vertex for a match), which are kept here
// as the reference, on random and degenerate overlays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "core/detail/RecordStore.h"
#include "derived/detail/PlanarRegions.h"
#include "derived/detail/SegmentClearance.h"
#include "derived/detail/SplitSegment.h"
#include "extrusion/detail/RegionSelection.h"

namespace model::detail::extrusion {
namespace {

using P2 = cgmath::Point2<double>;
using P3 = cgmath::Point3<double>;
using Loop = std::vector<P3>;

// Upper bound on the step taken off a side when sampling the predicate. side_offset lowers it
// further where another side is close, so it decides only where there is room.
constexpr double kReferenceSideOffset = 1e-7;

// Lists the sides loop by loop, then lets every unordered pair intersect once, the earlier side
// receiving the later one. Both orders matter to ExpectSameAsScan, which compares sides by index
// and their split lists element by element.
std::vector<SplitSegment> ScanSplitSides(std::span<const PolygonSet> polygons) {
  std::vector<SplitSegment> segments;
  for (const PolygonSet& polygon : polygons) {
    for (const Loop& loop : polygon) {
      for (size_t k = 0; k < loop.size(); ++k) {
        // The modulo joins the last point to the first, so a loop of two points yields two sides,
        // one there and one back.
        const P3& next = loop[(k + 1) % loop.size()];
        // A side starts with its own ends, 0 and 1, as splits, so one that nothing crosses still
        // forms a single piece. Sides between coinciding points are left out, as they have no
        // direction to step away from.
        if (!SamePoint(loop[k], next)) segments.push_back({loop[k], next, {0.0, 1.0}});
      }
    }
  }
  for (size_t i = 0; i < segments.size(); ++i) {
    for (size_t j = i + 1; j < segments.size(); ++j) segments[i].AddIntersections(segments[j]);
  }
  return segments;
}

// Returns the smaller of the limit and a quarter of the distance to the nearest side beyond
// kPlanarTolerance. With a limit of 0.1 and the nearest such side 0.2 away the result is 0.05.
double ScanQuarterClearance(const P3& point, double limit, std::span<const SplitSegment> segments) {
  double clearance = limit;
  for (const SplitSegment& segment : segments) {
    const double distance = DistanceToSegment(point, segment);
    // Sides within the tolerance are passed over, because the side that holds the point would
    // otherwise force the clearance to zero. A NaN distance fails both comparisons and leaves the
    // result as it was.
    if (distance > kPlanarTolerance && distance / 4 < clearance) clearance = distance / 4;
  }
  return clearance;
}

// Turns the direction from a to b by a quarter turn to the left and scales it to the offset. For a
// = (0, 0), b = (2, 0), middle (1, 0) and offset 0.25 the scale is 0.125 and the result (1, 0.25).
// A negative offset gives the right side. The points a and b must differ, since the offset is
// divided by their distance.
P2 ReferenceLeftOf(const P2& middle, const P2& a, const P2& b, double offset) {
  const P2 direction = b - a;
  const double scale = offset / std::hypot(direction.x, direction.y);
  return {middle.x - direction.y * scale, middle.y + direction.x * scale};
}

// The vertex at which the loop enters the given edge. A reversed edge is walked from its end to
// its start, so it is entered at its end.
P3 EntryPoint(const RecordStore& records, const LoopEdges& loop, size_t index) {
  const EdgeRecord& edge = records[loop.edges[index]].payload.Get<EdgeRecord>();
  return records[loop.reversed[index] ? edge.end : edge.start].payload.Get<VertexRecord>().position;
}

// Takes the entry point of each edge, then drops points lying on the segment between their
// neighbours. Such points remain where a crossing side split an edge without turning the boundary.
Loop ReferenceRegionPoints(const RecordStore& records, const LoopEdges& loop) {
  Loop points;
  for (size_t i = 0; i < loop.edges.size(); ++i) points.push_back(EntryPoint(records, loop, i));
  bool removed = true;
  // Each removal gives the two neighbours a new partner, so the search starts again from the first
  // point until a full pass removes nothing. The size test keeps at least three points, even when
  // all of them are collinear.
  while (removed && points.size() > 3) {
    removed = false;
    for (size_t k = 0; k < points.size(); ++k) {
      if (PointOnSegment(points[k], points[(k + points.size() - 1) % points.size()], points[(k + 1) % points.size()])) {
        points.erase(points.begin() + static_cast<std::ptrdiff_t>(k));
        removed = true;
        break;
      }
    }
  }
  return points;
}

// Region selection as it was before any search structure: every scan runs over everything.
PolygonSetList ScanSelectRegions(std::span<const PolygonSet> sets, const Plane& plane,
                                 const RegionPredicate& predicate) {
  const std::vector<SplitSegment> segments = ScanSplitSides(sets);
  // Callers pass a quarter of the piece's length as the start, so the sample also stays near a
  // short piece. A piece of length 1 starts at 0.25 and is capped to 1e-7, while another side only
  // 1e-7 away lowers the step to 0.25e-7.
  const auto side_offset = [&](const P3& middle, double start) {
    return std::min(ScanQuarterClearance(middle, start, segments), kReferenceSideOffset);
  };
  RecordStore records;
  // positions and vertices run in parallel: vertices[i] is the record created for positions[i].
  // vertex_at must extend both together or its index lookup breaks.
  std::vector<P3> positions;
  std::vector<EntityId> vertices;
  std::vector<EntityId> edges;
  std::set<std::pair<uint64_t, uint64_t>> linked;
  const auto vertex_at = [&](const P3& position) {
    // The first stored position that matches wins, so when several lie within the tolerance the
    // result depends on the order of insertion.
    const auto found = std::ranges::find_if(positions, [&](const P3& p) { return SamePoint(p, position); });
    if (found != positions.end()) return vertices[static_cast<size_t>(found - positions.begin())];
    positions.push_back(position);
    return vertices.emplace_back(records.Append({EntityType::kVertex, false, VertexRecord{position}}));
  };
  for (const SplitSegment& segment : segments) {
    std::vector<double> splits = segment.splits;
    // After sorting, neighbouring parameters bound one piece. Splits 0, 0.5, 0.5, 1 give three
    // pieces, and the middle one has no length and is skipped below.
    std::ranges::sort(splits);
    for (size_t k = 1; k < splits.size(); ++k) {
      const P3 p0 = segment.start + (segment.end - segment.start) * splits[k - 1];
      const P3 p1 = segment.start + (segment.end - segment.start) * splits[k];
      // Besides dropping empty pieces, this keeps ReferenceLeftOf from dividing by zero.
      if (SamePoint(p0, p1)) continue;
      const P3 middle = p0 + (p1 - p0) * 0.5;
      const double offset = side_offset(middle, cgmath::Distance(p0, p1) / 4);
      const P2 a = plane.Project(p0);
      const P2 b = plane.Project(p1);
      const P2 m = plane.Project(middle);
      // A piece is a boundary only if the predicate changes across it. The shared edge of two
      // touching squares has one set on either side, so both predicates used here answer alike and
      // the piece is dropped.
      if (predicate(ReferenceLeftOf(m, a, b, offset)) == predicate(ReferenceLeftOf(m, a, b, -offset))) continue;
      const EntityId start = vertex_at(p0);
      const EntityId end = vertex_at(p1);
      // Sides of different polygons can cover the same stretch, in either direction. The ordered
      // pair of ids lets only the first become an edge, whichever way the later one runs.
      if (!linked.insert(std::minmax(start.GetValue(), end.GetValue())).second) continue;
      EdgeRecord edge;
      edge.start = start;
      edge.end = end;
      edges.push_back(records.Append({EntityType::kEdge, false, std::move(edge)}));
    }
  }
  const std::vector<PlanarRegion> regions = DiscoverPlanarRegions(records, edges, plane);
  PolygonSetList selected;
  for (size_t i = 0; i < regions.size(); ++i) {
    const P3 p = EntryPoint(records, regions[i], 0);
    const EdgeRecord& edge = records[regions[i].edges.front()].payload.Get<EdgeRecord>();
    const P3 q = records[regions[i].reversed.front() ? edge.start : edge.end].payload.Get<VertexRecord>().position;
    const P3 middle = p + (q - p) * 0.5;
    const double offset = side_offset(middle, cgmath::Distance(p, q) / 4);
    // The sample lies to the left of the region's first edge in walking direction, so it tests the
    // region's own side. A region refused here gives no polygon of its own, but can still serve as
    // a hole of its selected parent below.
    if (!predicate(ReferenceLeftOf(plane.Project(middle), plane.Project(p), plane.Project(q), offset))) continue;
    PolygonSet& polygon = selected.emplace_back();
    polygon.push_back(ReferenceRegionPoints(records, regions[i]));
    for (size_t j = 0; j < regions.size(); ++j) {
      if (regions[j].parent != i) continue;
      Loop hole = ReferenceRegionPoints(records, regions[j]);
      // A child region is walked with its own area on the left, so as a hole of its parent it has
      // to turn the other way.
      std::ranges::reverse(hole);
      polygon.push_back(std::move(hole));
    }
  }
  return selected;
}

// Polygons in the plane z = 0 carried onto a tilted plane, so that every search works off the axes too.
struct ScanOverlay {
  std::vector<PolygonSet> sets;
  Plane plane;
};

// The y axis is carried along the unit vector (0, 0.6, 0.8), so lengths survive: (0, 5) becomes
// (0, 3, 4). That vector is perpendicular to the normal of kTilt, as 0.6 * -0.8 + 0.8 * 0.6 = 0.
P3 OnTilt(double x, double y) {
  return {x, 0.6 * y, 0.8 * y};
}

const Plane kTilt = MakeNormalFrame({0, 0, 0}, {0, -0.8, 0.6});

// Rectangles with corners on a coarse lattice, so that sides touch, overlap collinearly and meet in T-contacts;
// some get a hole, some repeat a corner.
ScanOverlay LatticeOverlay(std::mt19937& random) {
  std::uniform_int_distribution<int> coordinate(0, 8);
  std::uniform_int_distribution<int> count(2, 6);
  std::bernoulli_distribution coin(0.3);
  ScanOverlay overlay{{}, kTilt};
  const int rectangles = count(random);
  for (int r = 0; r < rectangles; ++r) {
    int x0 = coordinate(random), x1 = coordinate(random), y0 = coordinate(random), y1 = coordinate(random);
    // A draw without width or height is skipped rather than repeated, so an overlay can hold fewer
    // rectangles than were counted out, or none.
    if (x0 == x1 || y0 == y1) continue;
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    const double h = 0.5;
    Loop outer = {OnTilt(x0 * h, y0 * h), OnTilt(x1 * h, y0 * h), OnTilt(x1 * h, y1 * h), OnTilt(x0 * h, y1 * h)};
    if (coin(random)) outer.insert(outer.begin() + 1, outer.front());
    PolygonSet polygon = {outer};
    // The hole is inset by one lattice step on each side, so an extent of 3 is the least that
    // leaves it an area: corners 0 and 3 give a hole from 1 to 2. The coin is tossed only for
    // rectangles that are large enough.
    if (x1 - x0 > 2 && y1 - y0 > 2 && coin(random)) {
      polygon.push_back({OnTilt((x0 + 1) * h, (y0 + 1) * h), OnTilt((x0 + 1) * h, (y1 - 1) * h),
                         OnTilt((x1 - 1) * h, (y1 - 1) * h), OnTilt((x1 - 1) * h, (y0 + 1) * h)});
    }
    overlay.sets.push_back(std::move(polygon));
  }
  return overlay;
}

// Random triangles and quadrilaterals in general position, crossing each other anywhere.
ScanOverlay ScatteredOverlay(std::mt19937& random) {
  std::uniform_real_distribution<double> coordinate(-2.0, 2.0);
  std::uniform_int_distribution<int> count(2, 5);
  std::uniform_int_distribution<int> corners(3, 4);
  ScanOverlay overlay{{}, kTilt};
  const int polygons = count(random);
  for (int r = 0; r < polygons; ++r) {
    Loop loop;
    const int n = corners(random);
    // Corners are joined in the order drawn, so a quadrilateral can cross itself.
    for (int k = 0; k < n; ++k) loop.push_back(OnTilt(coordinate(random), coordinate(random)));
    overlay.sets.push_back({loop});
  }
  return overlay;
}

// A ring of many short sides with a hole, crossed by a square, so that the searches descend deep trees and share
// grid cells among many vertices.
ScanOverlay RingOverlay(std::mt19937& random) {
  std::uniform_real_distribution<double> shift(-0.5, 0.5);
  const double cx = shift(random);
  const double cy = shift(random);
  const auto circle = [&](double radius, int sides) {
    Loop loop;
    for (int k = 0; k < sides; ++k) {
      const double angle = 2 * std::numbers::pi * k / sides;
      loop.push_back(OnTilt(cx + radius * std::cos(angle), cy + radius * std::sin(angle)));
    }
    return loop;
  };
  // With 300 outer sides, 150 hole sides and 4 of the square, the plain scan visits 454 * 453 / 2
  // = 102831 pairs. The centre moves by at most 0.5 per axis, which keeps the square's corner (0,
  // 0) inside the ring's outer loop and its far corner outside.
  Loop hole = circle(0.5, 150);
  std::ranges::reverse(hole);
  return {{{circle(1.0, 300), hole}, {Loop{OnTilt(0, 0), OnTilt(2, 0), OnTilt(2, 2), OnTilt(0, 2)}}}, kTilt};
}

// Inside an odd number of the sets, and inside any of them: the two kinds of question callers ask.
std::vector<RegionPredicate> Predicates(const ScanOverlay& overlay) {
  // The overlay is captured by value, since the predicates are returned and outlive the caller's
  // reference. For a point inside two sets the count is 2, so the first predicate refuses it and
  // the second accepts it.
  const auto inside_count = [overlay](P2 p) {
    return std::ranges::count_if(overlay.sets,
                                 [&](const PolygonSet& set) { return PointInFacePolygon(set, overlay.plane, p); });
  };
  return {[inside_count](P2 p) { return inside_count(p) % 2 == 1; },
          [inside_count](P2 p) { return inside_count(p) > 0; }};
}

// Compares in the order in which selection builds up: splits, then clearances, then whole regions,
// so the first failure points at the lowest stage that differs. Equality is exact, including the
// order of splits, regions and points.
void ExpectSameAsScan(const ScanOverlay& overlay) {
  const std::vector<SplitSegment> scanned = ScanSplitSides(overlay.sets);
  const std::vector<SplitSegment> searched = SplitPolygonSides(overlay.sets);
  ASSERT_EQ(searched.size(), scanned.size());
  for (size_t k = 0; k < scanned.size(); ++k) EXPECT_EQ(searched[k].splits, scanned[k].splits) << "side " << k;

  const SegmentClearance clearance(searched);
  for (const SplitSegment& segment : scanned) {
    const P3 middle = segment.start + (segment.end - segment.start) * 0.5;
    // The smallest limit equals the usual side offset, where few sides can matter; the largest
    // lets the nearest side beyond the tolerance decide.
    for (const double limit : {1e-7, 0.1, 10.0}) {
      EXPECT_EQ(clearance.QuarterClearance(middle, limit), ScanQuarterClearance(middle, limit, scanned));
    }
  }

  for (const RegionPredicate& predicate : Predicates(overlay)) {
    EXPECT_EQ(SelectRegions(overlay.sets, overlay.plane, predicate),
              ScanSelectRegions(overlay.sets, overlay.plane, predicate));
  }
}

TEST(RegionSelectionScanTest, RandomOverlaysMatchThePlainScan) {
  std::mt19937 random(20261214);
  for (int round = 0; round < 150; ++round) {
    SCOPED_TRACE(round);
    // Rounds 0, 25, 50, 75, 100 and 125 use the costly ring; of the rest, even rounds use lattices
    // and odd ones scattered polygons. All rounds draw from one generator, so a round can be
    // reproduced only by running those before it.
    ExpectSameAsScan(round % 25 == 0  ? RingOverlay(random)
                     : round % 2 == 0 ? LatticeOverlay(random)
                                      : ScatteredOverlay(random));
    if (HasFailure()) return;
  }
}

TEST(RegionSelectionScanTest, DegenerateOverlaysMatchThePlainScan) {
  // Corners turn counter-clockwise about the tilted normal, and the hole row uses the same helper,
  // so its hole turns the same way as its outer loop.
  const auto square = [](double x0, double y0, double x1, double y1) {
    return Loop{OnTilt(x0, y0), OnTilt(x1, y0), OnTilt(x1, y1), OnTilt(x0, y1)};
  };
  const double nan = std::nan("");
  const struct {
    const char* name;
    std::vector<PolygonSet> sets;
  } rows[] = {
      {"touching at an edge", {{square(0, 0, 1, 1)}, {square(1, 0, 2, 1)}}},
      {"touching at a corner", {{square(0, 0, 1, 1)}, {square(1, 1, 2, 2)}}},
      {"collinear overlap", {{square(0, 0, 2, 1)}, {square(1, 0, 3, 1)}}},
      {"T-contact", {{square(0, 0, 1, 3)}, {square(1, 1, 2, 2)}}},
      {"identical squares", {{square(0, 0, 1, 1)}, {square(0, 0, 1, 1)}}},
      {"hole touching its outer loop", {{square(0, 0, 3, 3), square(0, 1, 1, 2)}}},
      {"gap narrower than a side offset", {{square(0, 0, 1, 1)}, {square(1 + 1e-7, 0, 2, 1)}}},
      {"ends within the tolerance", {{square(0, 0, 1, 1)}, {square(1 + 4e-10, 0, 2, 1)}}},
      {"repeated and vanishing points",
       {{Loop{OnTilt(0, 0), OnTilt(0, 0), OnTilt(1, 0), OnTilt(1, 1e-10), OnTilt(1, 1), OnTilt(0, 1)}}}},
      {"a NaN corner", {{square(0, 0, 1, 1)}, {Loop{OnTilt(0.5, 0.5), OnTilt(nan, 0), OnTilt(2, 2)}}}},
      {"far from the origin", {{square(1e6, 1e6, 1e6 + 1, 1e6 + 1)}, {square(1e6 + 0.5, 1e6, 1e6 + 2, 1e6 + 1)}}},
      {"one side only", {{Loop{OnTilt(0, 0), OnTilt(1, 0)}}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ExpectSameAsScan({row.sets, kTilt});
  }
}

}  // namespace
}  // namespace model::detail::extrusion
