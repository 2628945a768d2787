// The fifth step of a face split: the faces of every plane through the segment rebuilt from the closed regions of
// their edges.
#include "topology/detail/CoplanarRebuild.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/detail/ModelState.h"
#include "derived/detail/PlanarRegions.h"
#include "foundation/geometry/SearchBox.h"
#include "topology/detail/BoundaryWalk.h"
#include "topology/detail/FaceSplitContext.h"
#include "topology/detail/LoopTools.h"
#include "topology/detail/TopologyRecords.h"

namespace model::detail {
// File-local helpers, named apart from those of the other files compiled in one batch.
namespace coplanar_rebuild {

using EdgeSet = std::unordered_set<EntityId>;

// One region that becomes or stays a face.
struct FacePlan {
  const CapturedFace* inherits = nullptr;
  std::vector<LoopEdges> loops;
};

// The work on one plane through the segment.
class PlaneRebuild {
 public:
  PlaneRebuild(FaceSplitContext& split, const Plane& plane) : split_(split), state_(split.state), plane_(plane) {}

  std::expected<void, ModelError> Run() {
    working_.insert(split_.segment_edges.begin(), split_.segment_edges.end());
    WalkBesideFillEdges();
    SelectCapturedFaces();
    std::vector<PlanarRegion> regions = DiscoverRegions();
    if (TakeInIslands(regions)) regions = DiscoverRegions();
    if (regions.empty() && selected_.empty()) return {};

    std::expected<std::vector<FacePlan>, ModelError> plans = PlanFaces(regions);
    if (!plans) return std::unexpected(std::move(plans.error()));
    ApplyPlans(*plans);
    return {};
  }

 private:
  bool LiesInPlane(EntityId edge) const {
    const EdgeRecord& record = StoredEdge(state_, edge);
    return plane_.Contains(StoredPosition(state_, record.start)) && plane_.Contains(StoredPosition(state_, record.end));
  }

  // The boundaries of the regions on both sides of every fill edge of the plane.
  void WalkBesideFillEdges() {
    for (const EntityId edge : split_.fill_edges) {
      if (!split_.EdgeLiesInPlane(plane_, edge)) continue;
      CollectBoundaryEdges(state_, split_.context, plane_, edge, false, working_);
      CollectBoundaryEdges(state_, split_.context, plane_, edge, true, working_);
    }
  }

  // Captured faces whose every loop edge, as captured, lies in the plane; their edges, or what replaced them, join
  // the working set.
  void SelectCapturedFaces() {
    for (const CapturedFace& face : split_.captured_faces) {
      if (face.loops.empty() || face.loops.front().edges.empty()) continue;
      const bool in_plane = std::ranges::all_of(face.loops, [&](const LoopEdges& loop) {
        return std::ranges::all_of(loop.edges, [&](EntityId edge) { return LiesInPlane(edge); });
      });
      if (!in_plane) continue;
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
  }

  std::vector<PlanarRegion> DiscoverRegions() const {
    std::vector<EntityId> edges;
    for (const EntityId edge : working_) {
      if (split_.EdgeLiesInPlane(plane_, edge)) edges.push_back(edge);
    }
    std::ranges::sort(edges);
    return DiscoverPlanarRegions(state_, edges, plane_);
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

  std::expected<std::vector<FacePlan>, ModelError> PlanFaces(const std::vector<PlanarRegion>& regions) {
    std::vector<FacePlan> plans;
    for (const PlanarRegion& region : regions) {
      std::vector<const CapturedFace*> holders;
      for (const CapturedFace* face : selected_) {
        if (CapturedFaceContains(state_, plane_, face->loops, region.sample)) holders.push_back(face);
      }
      if (holders.size() > 1) {
        std::vector<uint64_t> faces{holders[0]->face.GetValue(), holders[1]->face.GetValue()};
        std::ranges::sort(faces);
        return std::unexpected(ModelError(ModelError::kGeometry, "affected coplanar faces have overlapping interiors",
                                          std::move(faces), {split_.context}));
      }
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
        split_.writer.CreateFace(split_.context, plan.loops, face->material, face->hidden, face->uv_transform,
                                 face->plugin_data, face->layer);
      } else {
        split_.writer.CreateFace(split_.context, plan.loops, std::nullopt, false, std::nullopt, nullptr, std::nullopt);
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
    if (auto rebuilt = PlaneRebuild(split, plane).Run(); !rebuilt) return rebuilt;
  }
  return {};
}

}  // namespace model::detail
