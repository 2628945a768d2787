// Planning a bent face as the planar regions of its triangulation before the move.
#include "operations/detail/WarpRegions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <set>
#include <utility>

#include "core/detail/ModelState.h"
#include "core/detail/PlanarPolygon.h"
#include "foundation/geometry/PlaneProjection.h"
#include "foundation/geometry/PolygonNormal.h"
#include "foundation/geometry/Triangulate.h"
#include "model/StopCheck.h"

namespace model::detail {
namespace {

using WarpTriangle = std::array<EntityId, 3>;
using WarpEdgeKey = std::pair<EntityId, EntityId>;

// Plans how to replace a bent face with planar ones, without writing to the model. The face is
// triangulated in its shape before the move, where it still has one plane to project onto; the
// triangles are then grouped by the planes they lie in at their current positions, and each
// group's boundary is traced into loops. The state must therefore already hold the new positions,
// while the old ones come from the caller's map. An empty result means that no plan was found, and
// an error is kept for a stopped run.
class WarpPositions {
 public:
  WarpPositions(const OldPositions& old_positions, const ModelState& state) : old_(old_positions), state_(state) {}

  Point3 Current(EntityId vertex) const { return state_.entities[vertex].payload.Get<VertexRecord>().position; }
  // A vertex missing from the old positions counts as unmoved, so its current position is also its
  // earlier one.
  Point3 Before(EntityId vertex) const {
    const auto found = old_.find(vertex);
    return found != old_.end() ? found->second : Current(vertex);
  }
  bool Moved(EntityId vertex) const { return old_.contains(vertex); }

  std::optional<Plane> Frame(const WarpTriangle& t) const {
    const Point3 a = Current(t[0]);
    return MakePlaneFrame(a, Current(t[1]) - a, Current(t[2]) - a);
  }

  // All corners on the region's plane and, for a triangle with a frame, facing the region's way.
  bool FitsRegion(const WarpTriangle& t, const Plane& region) const {
    for (const EntityId corner : t) {
      if (!region.Contains(Current(corner))) return false;
    }
    // Without a frame there is no facing to compare, so the plane test alone decides. A triangle
    // at right angles to the region has a dot product of 0 and is refused.
    const std::optional<Plane> frame = Frame(t);
    return !frame || cgmath::Dot(frame->normal, region.normal) > 0;
  }

 private:
  const OldPositions& old_;
  const ModelState& state_;
};

// Puts the smaller id first, so two triangles that run along a shared edge in opposite directions
// get the same key.
WarpEdgeKey WarpEdgeOf(EntityId a, EntityId b) {
  return a < b ? WarpEdgeKey{a, b} : WarpEdgeKey{b, a};
}

// The triangles of the face before the move, turning about its old normal, or nothing; StoppedError() once the run
// asks.
std::expected<std::optional<std::vector<WarpTriangle>>, ModelError> TriangulateOldFace(
    const std::vector<std::vector<LoopCorner>>& loops, const WarpPositions& positions) {
  std::vector<Point3> outer;
  for (const LoopCorner& corner : loops.front()) outer.push_back(positions.Before(corner.vertex));
  const std::optional<Vector3> normal = geometry::PolygonNormal(outer);
  if (!normal) return std::nullopt;
  // Crossing the normal with a nearly parallel axis would give a vector close to zero, so y
  // replaces x when the normal leans far along x. For the normal (1,0,0), x would give a zero
  // vector, while y gives (0,0,1).
  const Vector3 reference = std::abs(normal->x) < 0.9 ? Vector3{1, 0, 0} : Vector3{0, 1, 0};
  const Vector3 across = cgmath::Cross(*normal, reference);
  const Vector3 u = across / cgmath::Length(across);
  // The axes u and normal × u form a right-handed pair about the normal, so a loop that turns
  // counterclockwise about the normal has positive area in 2D.
  const auto project = geometry::PlaneProjection::AboutFirstPoint(std::span(&outer, 1), u, cgmath::Cross(*normal, u));

  std::vector<geometry::Ring> rings;
  std::vector<EntityId> flat;
  std::vector<cgmath::Point2<double>> points;
  // `points` and `flat` grow in step with the rings, so an index counted through all rings in
  // order finds both the 2D point and its vertex.
  for (const std::vector<LoopCorner>& loop : loops) {
    geometry::Ring& ring = rings.emplace_back();
    for (const LoopCorner& corner : loop) {
      ring.push_back(project(positions.Before(corner.vertex)));
      points.push_back(ring.back());
      flat.push_back(corner.vertex);
    }
  }
  const auto triangulated = geometry::TriangulatePolygonUnlessStopped(rings);
  if (!triangulated) return std::unexpected(StoppedError());
  const std::vector<uint32_t>& indices = *triangulated;
  if (indices.empty() || indices.size() % 3 != 0) return std::nullopt;
  if (std::ranges::any_of(indices, [&](uint32_t i) { return i >= flat.size(); })) return std::nullopt;

  // Sums twice the signed area of the triangles; (0,0), (1,0), (0,1) adds +1. The sign of the
  // total decides for all of them at once, so a sliver whose own sign is unreliable is not flipped
  // apart from its neighbours.
  double turn = 0;
  for (size_t i = 0; i < indices.size(); i += 3) {
    const cgmath::Point2<double> a = points[indices[i]];
    const cgmath::Point2<double> b = points[indices[i + 1]];
    const cgmath::Point2<double> c = points[indices[i + 2]];
    turn += (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
  }
  std::vector<WarpTriangle> triangles;
  for (size_t i = 0; i < indices.size(); i += 3) {
    const EntityId a = flat[indices[i]];
    const EntityId b = flat[indices[i + 1]];
    const EntityId c = flat[indices[i + 2]];
    triangles.push_back(turn >= 0 ? WarpTriangle{a, b, c} : WarpTriangle{a, c, b});
  }
  return std::optional(std::move(triangles));
}

// The region index of every triangle, or nothing when one fits no region.
std::optional<std::vector<size_t>> GrowWarpRegions(const std::vector<WarpTriangle>& triangles,
                                                   const WarpPositions& positions, std::vector<Plane>& regions) {
  constexpr size_t kNoRegion = static_cast<size_t>(-1);
  // The lists hold the triangle itself along with those across the edge. Each edge of each
  // triangle is entered here, so the `at` lookup below always finds its key.
  std::map<WarpEdgeKey, std::vector<size_t>> by_edge;
  for (size_t t = 0; t < triangles.size(); ++t) {
    for (size_t k = 0; k < 3; ++k) by_edge[WarpEdgeOf(triangles[t][k], triangles[t][(k + 1) % 3])].push_back(t);
  }
  const auto neighbours = [&](size_t t, size_t k) -> const std::vector<size_t>& {
    return by_edge.at(WarpEdgeOf(triangles[t][k], triangles[t][(k + 1) % 3]));
  };
  std::vector<size_t> seeds(triangles.size());
  for (size_t t = 0; t < seeds.size(); ++t) seeds[t] = t;
  const auto moved_corners = [&](size_t t) {
    return std::ranges::count_if(triangles[t], [&](EntityId v) { return positions.Moved(v); });
  };
  // Triangles with the fewest moved corners seed first, so the part of the face that stayed put
  // sets its own plane before bent parts can claim it. If only D of a quad ABCD moved, ABC (0
  // moved) seeds before ACD (1 moved). Ties keep triangulation order.
  std::ranges::stable_sort(seeds, {}, moved_corners);

  std::vector<size_t> region_of(triangles.size(), kNoRegion);
  for (const size_t seed : seeds) {
    if (region_of[seed] != kNoRegion) continue;
    const std::optional<Plane> frame = positions.Frame(triangles[seed]);
    if (!frame) continue;
    // The index is taken before the push, so region numbers match positions in `regions`.
    const size_t region = regions.size();
    regions.push_back(*frame);
    region_of[seed] = region;
    std::deque<size_t> queue{seed};
    while (!queue.empty()) {
      const size_t t = queue.front();
      queue.pop_front();
      for (size_t k = 0; k < 3; ++k) {
        for (const size_t nb : neighbours(t, k)) {
          // Neighbours are tested against the seed's plane and not against the triangle they were
          // reached from, so a gentle curve cannot drift into one region step by step. Marking a
          // triangle as it is queued keeps it from being queued twice.
          if (region_of[nb] != kNoRegion || !positions.FitsRegion(triangles[nb], regions[region])) continue;
          region_of[nb] = region;
          queue.push_back(nb);
        }
      }
    }
  }
  // Triangles without a frame join a neighbouring region whose plane holds them.
  for (bool assigned = true; assigned;) {
    assigned = false;
    for (size_t t = 0; t < triangles.size(); ++t) {
      if (region_of[t] != kNoRegion) continue;
      for (size_t k = 0; k < 3 && region_of[t] == kNoRegion; ++k) {
        for (const size_t nb : neighbours(t, k)) {
          if (region_of[nb] == kNoRegion || !positions.FitsRegion(triangles[t], regions[region_of[nb]])) continue;
          region_of[t] = region_of[nb];
          assigned = true;
          break;
        }
      }
    }
  }
  if (std::ranges::find(region_of, kNoRegion) != region_of.end()) return std::nullopt;
  return region_of;
}

// The loops of one region's boundary, outer loop first, or nothing.
std::optional<std::vector<std::vector<EntityId>>> TraceWarpRegion(const std::vector<WarpTriangle>& triangles,
                                                                  const std::vector<size_t>& region_of, size_t region,
                                                                  const Plane& plane, const WarpPositions& positions) {
  // An edge inside the region is run in both directions by its two triangles and drops out below.
  // For ABC and ACD, CA and AC cancel, leaving AB, BC, CD and DA as the boundary.
  std::set<WarpEdgeKey> directed;
  for (size_t t = 0; t < triangles.size(); ++t) {
    if (region_of[t] != region) continue;
    for (size_t k = 0; k < 3; ++k) directed.insert({triangles[t][k], triangles[t][(k + 1) % 3]});
  }
  std::map<EntityId, EntityId> successor;
  for (const auto& [x, y] : directed) {
    if (directed.contains({y, x})) continue;
    // Two boundary edges leaving one vertex mean the outline touches itself there, and the way on
    // would be ambiguous.
    if (!successor.emplace(x, y).second) return std::nullopt;
  }
  std::vector<std::vector<EntityId>> loops;
  std::optional<size_t> outer;
  while (!successor.empty()) {
    const EntityId start = successor.begin()->first;
    std::vector<EntityId>& loop = loops.emplace_back();
    EntityId current = start;
    do {
      loop.push_back(current);
      const auto next = successor.find(current);
      if (next == successor.end()) return std::nullopt;
      current = next->second;
      // Each step removes the edge it used, so the walk must end, either back at its start or at a
      // vertex with no way on.
      successor.erase(next);
    } while (current != start);
    std::vector<Point3> points;
    for (const EntityId vertex : loop) points.push_back(positions.Current(vertex));
    const std::optional<Vector3> normal = geometry::PolygonNormal(points);
    if (!normal) return std::nullopt;
    // The outer loop turns the same way as the region's plane, and holes turn against it. A second
    // loop turning with the plane makes the region unusable as one face.
    if (cgmath::Dot(*normal, plane.normal) > 0) {
      if (outer) return std::nullopt;
      outer = loops.size() - 1;
    }
  }
  if (!outer) return std::nullopt;
  std::swap(loops.front(), loops[*outer]);
  return loops;
}

}  // namespace

// Each stage can give up with an empty result, and a single region that cannot be traced drops the
// whole plan, since the remaining faces would leave a gap.
std::expected<std::optional<WarpSplitPlan>, ModelError> PlanPlanarRegions(
    const std::vector<std::vector<LoopCorner>>& loops, const OldPositions& old_positions, const ModelState& state) {
  if (loops.empty()) return std::nullopt;
  const WarpPositions positions(old_positions, state);
  auto triangulated = TriangulateOldFace(loops, positions);
  if (!triangulated) return std::unexpected(std::move(triangulated.error()));
  const std::optional<std::vector<WarpTriangle>>& triangles = *triangulated;
  if (!triangles) return std::nullopt;
  std::vector<Plane> regions;
  const std::optional<std::vector<size_t>> region_of = GrowWarpRegions(*triangles, positions, regions);
  if (!region_of) return std::nullopt;
  WarpSplitPlan plan;
  for (size_t region = 0; region < regions.size(); ++region) {
    auto face = TraceWarpRegion(*triangles, *region_of, region, regions[region], positions);
    if (!face) return std::nullopt;
    plan.faces.push_back(std::move(*face));
  }
  return std::optional(std::move(plan));
}

}  // namespace model::detail
