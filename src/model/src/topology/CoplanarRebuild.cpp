// The fifth step of a face split: the faces of every plane through the segment rebuilt from the closed regions of
// their edges.
#include "topology/detail/CoplanarRebuild.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/detail/ModelState.h"
#include "derived/detail/PlanarRegions.h"
#include "extrusion/detail/RegionSelection.h"
#include "foundation/geometry/SearchBox.h"
#include "model/StopCheck.h"
#include "topology/detail/BoundaryWalk.h"
#include "topology/detail/FaceSplitContext.h"
#include "topology/detail/LoopTools.h"
#include "topology/detail/TopologyRecords.h"

namespace model::detail {
// File-local helpers, named apart from those of the other files compiled in one batch.
namespace coplanar_rebuild {

using EdgeSet = std::unordered_set<EntityId>;

// Relative to the face's area (absolute below a unit area).
constexpr double kCoverageTolerance = 1e-9;

// One region that becomes or stays a face.
struct FacePlan {
  const CapturedFace* inherits = nullptr;
  std::vector<LoopEdges> loops;
};

// Corners this close to a side's line, relative to the size of the coordinates, count as on it: the points where a
// side was split lie off its line by rounding, which would otherwise leave the two pieces of a split face to the
// arrangement. An overlap such corners leave is far thinner than kPlanarTolerance.
constexpr double kSideSlack = 1e-12;

// Some side of either outline has every corner of one outline on or to its one side and every corner of the other
// on or to the other: each face lies within the hull of its outline, so the two share no area. Cheap next to the
// arrangement that decides the other cases, and it decides the common one, two pieces of one split face.
bool SeparatedBySide(std::span<const cgmath::Point2<double>> a, std::span<const cgmath::Point2<double>> b) {
  double magnitude = 1.0;
  for (const std::span<const cgmath::Point2<double>> outline : {a, b}) {
    for (const cgmath::Point2<double>& p : outline) magnitude = std::max({magnitude, std::abs(p.x), std::abs(p.y)});
  }
  const auto splits = [&](std::span<const cgmath::Point2<double>> owner) {
    for (size_t k = 0; k < owner.size(); ++k) {
      const cgmath::Point2<double>& p = owner[k];
      const cgmath::Point2<double>& q = owner[(k + 1) % owner.size()];
      if (p == q) continue;
      // The cross product is a corner's distance from the side's line times the side's length.
      const double slack = kSideSlack * magnitude * std::hypot(q.x - p.x, q.y - p.y);
      const auto all_on = [&](std::span<const cgmath::Point2<double>> points, double sign) {
        return std::ranges::all_of(points, [&](const cgmath::Point2<double>& x) {
          return sign * ((q.x - p.x) * (x.y - p.y) - (q.y - p.y) * (x.x - p.x)) >= -slack;
        });
      };
      if ((all_on(a, 1) && all_on(b, -1)) || (all_on(a, -1) && all_on(b, 1))) return true;
    }
    return false;
  };
  return splits(a) || splits(b);
}

// The work on one plane through the segment.
class PlaneRebuild {
 public:
  PlaneRebuild(FaceSplitContext& split, const Plane& plane) : split_(split), state_(split.state), plane_(plane) {}

  std::expected<void, ModelError> Run() {
    working_.insert(split_.segment_edges.begin(), split_.segment_edges.end());
    SelectCapturedFaces();
    // A fill edge with a free end bounds no region, and where faces are the regions of their edges the region it
    // pokes into is a captured face or none; so the walk, which goes all along a long open polyline, adds nothing.
    if (!std::ranges::all_of(split_.fill_edges, [&](EntityId edge) {
          return !split_.EdgeLiesInPlane(plane_, edge) || HasFreeEnd(edge);
        })) {
      WalkBesideFillEdges();
    }
    // Overlapping faces give regions that both hold or, along their overlapping edges, no sound region at all.
    if (auto apart = CheckCapturedFacesApart(); !apart) return apart;
    std::vector<PlanarRegion> regions = DiscoverRegions();
    if (TakeInIslands(regions)) regions = DiscoverRegions();
    if (regions.empty() && selected_.empty()) return {};

    std::expected<std::vector<FacePlan>, ModelError> plans = PlanFaces(regions);
    if (!plans) return std::unexpected(std::move(plans.error()));
    if (auto covered = CheckFacesCovered(*plans); !covered) return covered;
    ApplyPlans(*plans);
    return {};
  }

 private:
  bool LiesInPlane(EntityId edge) const {
    const EdgeRecord& record = StoredEdge(state_, edge);
    return plane_.Contains(StoredPosition(state_, record.start)) && plane_.Contains(StoredPosition(state_, record.end));
  }

  // An end of the edge that no other live edge of the context reaches: the edge is a bridge in every plane.
  bool HasFreeEnd(EntityId edge) const {
    const EdgeRecord& record = StoredEdge(state_, edge);
    return std::ranges::any_of(std::array{record.start, record.end}, [&](EntityId vertex) {
      return std::ranges::none_of(state_.EdgesAtVertex(split_.context, vertex), [&](EntityId other) {
        return other != edge && IsLiveEdgeOf(state_, split_.context, other);
      });
    });
  }

  // The boundaries of the regions on both sides of every fill edge of the plane; a region is walked once however
  // many fill edges it has.
  void WalkBesideFillEdges() {
    WalkedHalfEdges walked;
    for (const EntityId edge : split_.fill_edges) {
      if (!split_.EdgeLiesInPlane(plane_, edge)) continue;
      CollectBoundaryEdges(state_, split_.context, plane_, edge, false, working_, walked);
      CollectBoundaryEdges(state_, split_.context, plane_, edge, true, working_, walked);
    }
  }

  // Captured faces (the candidates, when there are) whose every loop edge, as captured, lies in the plane; their
  // edges, or what replaced them, join the working set.
  void SelectCapturedFaces() {
    if (split_.candidate_faces) {
      for (const size_t k : *split_.candidate_faces) SelectIfInPlane(split_.captured_faces[k]);
    } else {
      for (const CapturedFace& face : split_.captured_faces) SelectIfInPlane(face);
    }
  }

  void SelectIfInPlane(const CapturedFace& face) {
    if (face.loops.empty() || face.loops.front().edges.empty()) return;
    const bool in_plane = std::ranges::all_of(face.loops, [&](const LoopEdges& loop) {
      return std::ranges::all_of(loop.edges, [&](EntityId edge) { return LiesInPlane(edge); });
    });
    if (!in_plane) return;
    selected_.push_back(&face);
    for (const LoopEdges& loop : face.loops) {
      for (const EntityId edge : loop.edges) {
        const auto replaced = split_.replacements.find(edge);
        if (replaced == split_.replacements.end()) {
          working_.insert(edge);
        } else {
          working_.insert(replaced->second.begin(), replaced->second.end());
        }
      }
    }
  }

  PolygonSet CapturedPolygon(const CapturedFace& face) const {
    PolygonSet polygon;
    for (const LoopEdges& loop : face.loops) {
      std::vector<Point3>& points = polygon.emplace_back();
      for (size_t i = 0; i < loop.edges.size(); ++i) {
        const EdgeRecord& edge = StoredEdge(state_, loop.edges[i]);
        points.push_back(StoredPosition(state_, loop.reversed[i] ? edge.end : edge.start));
      }
    }
    return polygon;
  }

  ModelError OverlapError(const CapturedFace& first, const CapturedFace& second) const {
    std::vector<uint64_t> faces{first.face.GetValue(), second.face.GetValue()};
    std::ranges::sort(faces);
    return ModelError(ModelError::kGeometry, "affected coplanar faces have overlapping interiors", std::move(faces),
                      {split_.context});
  }

  // Boxes whose common part has no width along an axis lying in the plane share no area of the plane: the faces of
  // two rows of a grid, say, that meet along the line between the rows.
  bool MeetFlatInPlane(const BBox3& a, const BBox3& b) const {
    const auto flat = [](double normal, double a_min, double a_max, double b_min, double b_max) {
      return normal == 0.0 && std::max(a_min, b_min) >= std::min(a_max, b_max);
    };
    const Vector3& n = plane_.normal;
    return flat(n.x, a.min.x, a.max.x, b.min.x, b.max.x) || flat(n.y, a.min.y, a.max.y, b.min.y, b.max.y) ||
           flat(n.z, a.min.z, a.max.z, b.min.z, b.max.z);
  }

  std::expected<void, ModelError> CheckCapturedFacesApart() const {
    std::vector<PolygonSet> polygons;
    std::vector<BBox3> boxes;
    std::vector<std::vector<cgmath::Point2<double>>> outlines;
    for (const CapturedFace* face : selected_) {
      polygons.push_back(CapturedPolygon(*face));
      BBox3& box = boxes.emplace_back(BBox3::Empty());
      std::vector<cgmath::Point2<double>>& outline = outlines.emplace_back();
      for (const Point3& point : polygons.back().front()) {
        box.Grow(point);
        outline.push_back(plane_.Project(point));
      }
    }
    for (size_t i = 0; i < selected_.size(); ++i) {
      for (size_t j = i + 1; j < selected_.size(); ++j) {
        if (!boxes[i].Intersects(boxes[j]) || MeetFlatInPlane(boxes[i], boxes[j])) continue;
        if (SeparatedBySide(outlines[i], outlines[j])) continue;
        if (extrusion::Overlap(polygons[i], polygons[j], plane_)) {
          return std::unexpected(OverlapError(*selected_[i], *selected_[j]));
        }
      }
    }
    return {};
  }

  // Outer area less the holes', in the plane.
  double AreaOf(std::span<const LoopEdges> loops) const {
    double area = 0.0;
    for (size_t i = 0; i < loops.size(); ++i) {
      const double loop_area = std::abs(SignedArea2D(ProjectLoopEdges(state_, plane_, loops[i])));
      area += i == 0 ? loop_area : -loop_area;
    }
    return area;
  }

  // The faces that replace a captured face cover all of it, so an edit never drops area it was not asked to.
  std::expected<void, ModelError> CheckFacesCovered(const std::vector<FacePlan>& plans) const {
    std::unordered_map<EntityId, double> inherited;
    for (const FacePlan& plan : plans) {
      if (plan.inherits != nullptr) inherited[plan.inherits->face] += AreaOf(plan.loops);
    }
    for (const CapturedFace* face : selected_) {
      const double area = AreaOf(face->loops);
      const auto found = inherited.find(face->face);
      const double covered = found == inherited.end() ? 0.0 : found->second;
      if (std::abs(area - covered) > kCoverageTolerance * std::max(1.0, area)) {
        return std::unexpected(ModelError(ModelError::kGeometry, "the rebuilt faces would not cover an affected face",
                                          {face->face.GetValue()}, {split_.context}));
      }
    }
    return {};
  }

  std::vector<PlanarRegion> DiscoverRegions() const {
    std::vector<EntityId> edges;
    for (const EntityId edge : working_) {
      if (split_.EdgeLiesInPlane(plane_, edge)) edges.push_back(edge);
    }
    std::ranges::sort(edges);
    return DiscoverPlanarRegions(state_, edges, plane_, PinchedRegions::kWithTouchingHoles);
  }

  bool HasFillEdge(const LoopEdges& loop) const {
    return std::ranges::any_of(loop.edges, [&](EntityId edge) { return split_.fill_edges.contains(edge); });
  }

  // Loose pieces of edges of the plane lying inside a region beside a fill edge, touching none of the working
  // edges, join the working set so that they become holes. True when any did.
  bool TakeInIslands(const std::vector<PlanarRegion>& regions) {
    std::vector<const PlanarRegion*> touched;
    for (const PlanarRegion& region : regions) {
      if (HasFillEdge(region)) touched.push_back(&region);
    }
    if (touched.empty()) return false;

    BBox3 box = BBox3::Empty();
    for (const PlanarRegion* region : touched) {
      for (const EntityId edge : region->edges) {
        const EdgeRecord& record = StoredEdge(state_, edge);
        box.Grow(StoredPosition(state_, record.start));
        box.Grow(StoredPosition(state_, record.end));
      }
    }
    box = geometry::GrowSearchBox(box, kPlanarTolerance);

    std::unordered_set<EntityId> working_vertices;
    for (const EntityId edge : working_) {
      const EdgeRecord& record = StoredEdge(state_, edge);
      working_vertices.insert(record.start);
      working_vertices.insert(record.end);
    }

    std::vector<EntityId> others;
    for (const EntityId edge : state_.EdgesInBox(split_.context, box)) {
      if (working_.contains(edge)) continue;
      const EdgeRecord& record = StoredEdge(state_, edge);
      if (!box.Contains(StoredPosition(state_, record.start)) || !box.Contains(StoredPosition(state_, record.end))) {
        continue;
      }
      if (split_.EdgeLiesInPlane(plane_, edge)) others.push_back(edge);
    }

    bool added = false;
    for (const std::vector<EntityId>& component : ConnectedComponents(others)) {
      const bool attached = std::ranges::any_of(component, [&](EntityId edge) {
        const EdgeRecord& record = StoredEdge(state_, edge);
        return working_vertices.contains(record.start) || working_vertices.contains(record.end);
      });
      if (attached) continue;
      const cgmath::Point2<double> point =
          plane_.Project(StoredPosition(state_, StoredEdge(state_, component.front()).start));
      const bool inside = std::ranges::any_of(
          touched, [&](const PlanarRegion* region) { return PointInPolygon2D(region->polygon, point); });
      if (!inside) continue;
      working_.insert(component.begin(), component.end());
      added = true;
    }
    return added;
  }

  // The edges grouped into pieces joined at shared vertices, breadth first from each unvisited edge in order.
  std::vector<std::vector<EntityId>> ConnectedComponents(const std::vector<EntityId>& edges) const {
    std::unordered_map<EntityId, std::vector<EntityId>> at_vertex;
    for (const EntityId edge : edges) {
      const EdgeRecord& record = StoredEdge(state_, edge);
      at_vertex[record.start].push_back(edge);
      if (record.end != record.start) at_vertex[record.end].push_back(edge);
    }
    std::unordered_set<EntityId> visited;
    std::vector<std::vector<EntityId>> components;
    for (const EntityId first : edges) {
      if (!visited.insert(first).second) continue;
      std::vector<EntityId> component{first};
      for (size_t i = 0; i < component.size(); ++i) {
        const EdgeRecord& record = StoredEdge(state_, component[i]);
        for (const EntityId vertex : {record.start, record.end}) {
          for (const EntityId next : at_vertex[vertex]) {
            if (visited.insert(next).second) component.push_back(next);
          }
        }
      }
      components.push_back(std::move(component));
    }
    return components;
  }

  // The bounds of each selected face's outer loop in the plane: a point outside them lies outside the face.
  std::vector<std::array<double, 4>> SelectedBounds() const {
    std::vector<std::array<double, 4>> bounds;
    bounds.reserve(selected_.size());
    for (const CapturedFace* face : selected_) {
      std::array<double, 4>& b = bounds.emplace_back(std::array<double, 4>{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL});
      for (const cgmath::Point2<double>& p : ProjectLoopEdges(state_, plane_, face->loops.front())) {
        b = {std::min(b[0], p.x), std::min(b[1], p.y), std::max(b[2], p.x), std::max(b[3], p.y)};
      }
    }
    return bounds;
  }

  std::expected<std::vector<FacePlan>, ModelError> PlanFaces(const std::vector<PlanarRegion>& regions) {
    std::vector<FacePlan> plans;
    const std::vector<std::array<double, 4>> bounds = SelectedBounds();
    for (const PlanarRegion& region : regions) {
      std::vector<const CapturedFace*> holders;
      const cgmath::Point2<double>& sample = region.sample;
      for (size_t k = 0; k < selected_.size(); ++k) {
        const std::array<double, 4>& b = bounds[k];
        if (sample.x < b[0] || sample.y < b[1] || sample.x > b[2] || sample.y > b[3]) continue;
        if (CapturedFaceContains(state_, plane_, selected_[k]->loops, sample)) holders.push_back(selected_[k]);
      }
      if (holders.size() > 1) return std::unexpected(OverlapError(*holders[0], *holders[1]));
      if (holders.empty() && !MayFill(region)) continue;

      FacePlan plan{holders.empty() ? nullptr : holders.front(), {static_cast<const LoopEdges&>(region)}};
      plan.loops.insert(plan.loops.end(), region.holes.begin(), region.holes.end());
      if (plan.inherits != nullptr) {
        // The new face faces the way the face it replaces did.
        if (SignedArea2D(ProjectLoopEdges(state_, plane_, plan.inherits->loops.front())) < 0.0) {
          for (LoopEdges& loop : plan.loops) loop.Reverse();
        }
        ++inheritors_[plan.inherits->face];
      }
      plans.push_back(std::move(plan));
    }
    return plans;
  }

  // A region no captured face holds becomes a face only beside a fill edge, when the policy fills and accepts it.
  bool MayFill(const LoopEdges& outer) const {
    if (!HasFillEdge(outer) || !split_.face_fill.fill_faces) return false;
    return !split_.face_fill.accept_loop || split_.face_fill.accept_loop(outer.edges);
  }

  bool KeepsFace(const FacePlan& plan) const {
    const CapturedFace& face = *plan.inherits;
    return inheritors_.at(face.face) == 1 && !split_.replaced_faces.contains(face.face) &&
           plan.loops.size() == face.loops.size() &&
           CanonicalLoop(plan.loops.front()) == CanonicalLoop(face.loops.front()) &&
           CanonicalHoles(plan.loops) == CanonicalHoles(face.loops);
  }

  void ApplyPlans(const std::vector<FacePlan>& plans) {
    std::unordered_set<EntityId> kept;
    for (const FacePlan& plan : plans) {
      if (plan.inherits != nullptr && KeepsFace(plan)) {
        kept.insert(plan.inherits->face);
        continue;
      }
      if (const CapturedFace* face = plan.inherits) {
        split_.writer.CreateFace(split_.context, plan.loops, face->attributes, face->hidden);
      } else {
        split_.writer.CreateFace(split_.context, plan.loops, {}, false);
      }
      ++split_.net_faces;
    }
    for (const CapturedFace* face : selected_) {
      if (kept.contains(face->face)) continue;
      if (!split_.replaced_faces.insert(face->face).second) continue;
      split_.writer.DeleteFaceWithLoops(face->face);
      --split_.net_faces;
    }
  }

  FaceSplitContext& split_;
  ModelState& state_;
  const Plane& plane_;
  EdgeSet working_;
  std::vector<const CapturedFace*> selected_;
  std::unordered_map<EntityId, int> inheritors_;
};

}  // namespace coplanar_rebuild

std::expected<void, ModelError> RebuildCoplanarFaces(FaceSplitContext& split) {
  using namespace coplanar_rebuild;
  for (const Plane& plane : split.planes) {
    if (StopRequested()) return std::unexpected(StoppedError());
    if (auto rebuilt = PlaneRebuild(split, plane).Run(); !rebuilt) return rebuilt;
  }
  return {};
}

}  // namespace model::detail
