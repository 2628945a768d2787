// Planar area questions answered by one mechanism: overlay the boundaries, keep the pieces whose sides differ, and
// select the regions they bound.
#include "extrusion/detail/RegionSelection.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <utility>

#include "core/detail/RecordStore.h"
#include "core/detail/SpatialGrid.h"
#include "derived/detail/PlanarRegions.h"
#include "derived/detail/SegmentClearance.h"
#include "derived/detail/SplitSegment.h"
#include "extrusion/detail/PolygonValidation.h"

namespace model::detail::extrusion {
namespace {

using Point2D = cgmath::Point2<double>;
using Point3D = cgmath::Point3<double>;

// Sides are sampled this far from a boundary piece at most.
constexpr double kSideOffset = 1e-7;

// How far to step off a piece to sample its sides: `start` (a quarter of the piece), lowered to a quarter of the
// distance to any boundary that does not pass through the piece's middle, and never beyond kSideOffset.
double SideOffset(const Point3D& middle, double start, const SegmentClearance& clearance) {
  return clearance.QuarterClearance(middle, std::min(start, kSideOffset));
}

Point3D PieceMidpoint(const Point3D& a, const Point3D& b) {
  return a + (b - a) * 0.5;
}

// The point `offset` to the left of the 2D direction from a to b, beside `middle`.
Point2D PointLeftOf(const Point2D& middle, const Point2D& a, const Point2D& b, double offset) {
  const Point2D direction = b - a;
  const double scale = offset / std::hypot(direction.x, direction.y);
  return {middle.x - direction.y * scale, middle.y + direction.x * scale};
}

// The kept boundary pieces as vertex and edge records of a store of their own, vertices shared within
// kPlanarTolerance and one edge at most between two vertices.
class PieceArrangement {
 public:
  // `cell_size` sizes the grid that finds the vertices near a point; about the spacing of the pieces' ends.
  explicit PieceArrangement(double cell_size) { vertex_grid_.cell_size = cell_size; }

  void AddPiece(const Point3D& a, const Point3D& b) {
    const EntityId start = VertexAt(a);
    const EntityId end = VertexAt(b);
    if (!linked_.insert(std::minmax(start.GetValue(), end.GetValue())).second) return;
    EdgeRecord edge;
    edge.start = start;
    edge.end = end;
    edges_.push_back(records_.Append({EntityType::kEdge, false, std::move(edge)}));
  }
  const RecordStore& Records() const { return records_; }
  std::span<const EntityId> Edges() const { return edges_; }

 private:
  // The first vertex made within kPlanarTolerance of `position`, or a new one. Vertex ids ascend in the order they
  // were made, so the grid's ascending candidates meet the first one first. A position with a NaN coordinate, which
  // the grid does not search, matches no vertex anyway.
  EntityId VertexAt(const Point3D& position) {
    const cgmath::Vector3<double> reach{2 * kPlanarTolerance, 2 * kPlanarTolerance, 2 * kPlanarTolerance};
    if (const std::optional<std::vector<EntityId>> candidates =
            vertex_grid_.Query({position - reach, position + reach})) {
      for (const EntityId vertex : *candidates) {
        if (SamePoint(records_[vertex].payload.Get<VertexRecord>().position, position)) return vertex;
      }
    }
    const EntityId vertex = records_.Append({EntityType::kVertex, false, VertexRecord{position}});
    vertex_grid_.Insert(vertex, cgmath::BBox3<double>::FromCorners(position, position));
    return vertex;
  }

  RecordStore records_;
  SpatialGrid vertex_grid_;  // of the vertices made so far
  std::vector<EntityId> edges_;
  std::set<std::pair<uint64_t, uint64_t>> linked_;  // vertex pairs that have an edge, lower id first
};

// About the spacing of the segments' ends: the widest extent of their box over their number, so that a boundary
// with many short sides still has few vertices in a cell.
double VertexCellSize(std::span<const SplitSegment> segments) {
  cgmath::BBox3<double> bounds;
  for (const SplitSegment& segment : segments) bounds.Grow(SegmentBox(segment));
  const cgmath::Vector3<double> extent = bounds.max - bounds.min;
  const double widest = std::max({extent.x, extent.y, extent.z});
  const double spacing = widest / static_cast<double>(std::max<size_t>(segments.size(), 1));
  // Cells far below the tolerance would make a search visit many; an empty, infinite or NaN extent gets unit cells.
  return std::isfinite(spacing) ? std::max(spacing, 1e3 * kPlanarTolerance) : 1.0;
}

PieceArrangement KeepBoundaryPieces(std::span<const SplitSegment> segments, const SegmentClearance& clearance,
                                    const Plane& plane, const RegionPredicate& predicate) {
  PieceArrangement arrangement(VertexCellSize(segments));
  for (const SplitSegment& segment : segments) {
    std::vector<double> splits = segment.splits;
    std::ranges::sort(splits);
    const cgmath::Vector3<double> along = segment.end - segment.start;
    for (size_t k = 1; k < splits.size(); ++k) {
      const Point3D p0 = segment.start + along * splits[k - 1];
      const Point3D p1 = segment.start + along * splits[k];
      if (SamePoint(p0, p1)) continue;
      const Point3D middle = PieceMidpoint(p0, p1);
      const double offset = SideOffset(middle, cgmath::Distance(p0, p1) / 4, clearance);
      const Point2D a = plane.Project(p0);
      const Point2D b = plane.Project(p1);
      const Point2D m = plane.Project(middle);
      if (predicate(PointLeftOf(m, a, b, offset)) == predicate(PointLeftOf(m, a, b, -offset))) continue;
      arrangement.AddPiece(p0, p1);
    }
  }
  return arrangement;
}

// The vertex at which a loop enters its edge `index`.
Point3D LoopEntryPoint(const RecordStore& records, const LoopEdges& loop, size_t index) {
  const EdgeRecord& edge = records[loop.edges[index]].payload.Get<EdgeRecord>();
  return records[loop.reversed[index] ? edge.end : edge.start].payload.Get<VertexRecord>().position;
}

// The region's boundary as points, without points that lie on the line between their neighbours (a loop of three
// points is kept whole), so that a boundary split where another one touched it comes back with its own corners.
std::vector<Point3D> RegionPoints(const RecordStore& records, const LoopEdges& loop) {
  std::vector<Point3D> points;
  points.reserve(loop.edges.size());
  for (size_t i = 0; i < loop.edges.size(); ++i) points.push_back(LoopEntryPoint(records, loop, i));
  bool removed = true;
  while (removed && points.size() > 3) {
    removed = false;
    for (size_t k = 0; k < points.size(); ++k) {
      const Point3D& previous = points[(k + points.size() - 1) % points.size()];
      const Point3D& next = points[(k + 1) % points.size()];
      if (PointOnSegment(points[k], previous, next)) {
        points.erase(points.begin() + static_cast<std::ptrdiff_t>(k));
        removed = true;
        break;
      }
    }
  }
  return points;
}

// Just left of the middle of the region's first edge in its direction of travel, so inside the counter-clockwise
// boundary, and clear of every other boundary.
Point2D RegionSample(const RecordStore& records, const PlanarRegion& region, const SegmentClearance& clearance,
                     const Plane& plane) {
  const Point3D p = LoopEntryPoint(records, region, 0);
  const EdgeRecord& edge = records[region.edges.front()].payload.Get<EdgeRecord>();
  const Point3D q = records[region.reversed.front() ? edge.start : edge.end].payload.Get<VertexRecord>().position;
  const Point3D middle = PieceMidpoint(p, q);
  const double offset = SideOffset(middle, cgmath::Distance(p, q) / 4, clearance);
  return PointLeftOf(plane.Project(middle), plane.Project(p), plane.Project(q), offset);
}

}  // namespace

PolygonSetList SelectRegions(std::span<const PolygonSet> sets, const Plane& plane, const RegionPredicate& predicate) {
  const std::vector<SplitSegment> segments = SplitPolygonSides(sets);
  const SegmentClearance clearance(segments);
  const PieceArrangement arrangement = KeepBoundaryPieces(segments, clearance, plane, predicate);
  const RecordStore& records = arrangement.Records();
  const std::vector<PlanarRegion> regions = DiscoverPlanarRegions(records, arrangement.Edges(), plane);
  std::vector<std::vector<size_t>> nested(regions.size());
  for (size_t j = 0; j < regions.size(); ++j) {
    if (regions[j].parent) nested[*regions[j].parent].push_back(j);
  }
  PolygonSetList selected;
  for (size_t i = 0; i < regions.size(); ++i) {
    if (!predicate(RegionSample(records, regions[i], clearance, plane))) continue;
    PolygonSet& polygon = selected.emplace_back();
    polygon.push_back(RegionPoints(records, regions[i]));
    for (const size_t j : nested[i]) {
      std::vector<Point3D>& hole = polygon.emplace_back(RegionPoints(records, regions[j]));
      std::ranges::reverse(hole);
    }
  }
  return selected;
}

std::expected<PolygonSetList, ModelError> SelectValidRegions(const PolygonSetList& sets, const Plane& plane,
                                                             const RegionPredicate& predicate) {
  PolygonSetList selected = SelectRegions(sets, plane, predicate);
  for (const PolygonSet& polygon : selected) {
    if (auto valid = ValidatePolygon(polygon); !valid) return std::unexpected(std::move(valid.error()));
  }
  return selected;
}

bool Covered(const PolygonSet& a, const PolygonSet& b, const Plane& plane) {
  const PolygonSetList sets = {a, b};
  const ProjectedFacePolygon in_a(a, plane), in_b(b, plane);
  return SelectRegions(sets, plane,
                       [&](cgmath::Point2<double> point) { return in_a.Holds(point) && !in_b.Holds(point); })
      .empty();
}

bool Overlap(const PolygonSet& a, const PolygonSet& b, const Plane& plane) {
  const PolygonSetList sets = {a, b};
  const ProjectedFacePolygon in_a(a, plane), in_b(b, plane);
  return !SelectRegions(sets, plane, [&](cgmath::Point2<double> point) {
            return in_a.Holds(point) && in_b.Holds(point);
          }).empty();
}

}  // namespace model::detail::extrusion
