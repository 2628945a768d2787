// Finishing a plan: coplanar pieces merged with each other and with neighbouring faces of the same surface, the
// replaced faces checked, every polygon validated into the preview and carried back into the context's frame.
#include <algorithm>
#include <cmath>

#include "core/detail/FaceLoops.h"
#include "core/detail/ModelState.h"
#include "extrusion/detail/CoplanarMerge.h"
#include "extrusion/detail/PolygonValidation.h"
#include "model/ValueChecks.h"
#include "pushpull/detail/ExtrudePlanner.h"
#include "pushpull/detail/PlannerGeometry.h"
#include "topology/detail/PlannedFacesReach.h"

namespace model::detail {
namespace {

// Finishes plan_ once its polygons have been gathered. PreparePreviewAndReplacements repeats its
// merge pass until nothing changes, then checks the result, copies it to the preview and
// transforms the polygons in place. A WorkItem caches the bounds and frame of one polygon; the
// list of items runs parallel to plan_.polygons, so both must be changed together. Before a merge
// is accepted, SharedEdgeUsedElsewhere looks for a third face on the boundary that would
// disappear.
struct WorkItem {
  cgmath::BBox3<double> bounds;
  Plane frame{};
  bool has_frame = false;
};

WorkItem MakeWorkItem(const PolygonSet& loops) {
  // The margin lets polygons that merely touch still pass the box test despite rounding.
  WorkItem item{.bounds = Grown(PolygonsBounds(loops), kPlanarTolerance * 2.0)};
  // Loops without a usable normal get no frame, and SameFacingPlane then keeps them out of
  // merging.
  item.has_frame = OuterNormal(loops).has_value();
  if (item.has_frame) item.frame = MakePolygonFrame(loops);
  return item;
}

// A null pointer and empty data count as equal, so a face without data can merge with one holding
// an empty set.
bool SamePluginData(const SharedPluginData& a, const SharedPluginData& b) {
  if (a == b) return true;
  const bool a_empty = !a || a->empty();
  const bool b_empty = !b || b->empty();
  if (a_empty || b_empty) return a_empty && b_empty;
  return *a == *b;
}

bool SameAttributes(const PlannedFaceAttributes& a, const PlannedFaceAttributes& b) {
  if (a.material != b.material || a.hidden != b.hidden || a.layer != b.layer) return false;
  if (a.uv_transform.has_value() != b.uv_transform.has_value()) return false;
  if (a.uv_transform) {
    // Coefficients are compared exactly, with no tolerance: 0.5 and 0.5000001 keep two faces
    // apart.
    for (size_t i = 0; i < 9; ++i) {
      if (!((*a.uv_transform)[i] == (*b.uv_transform)[i])) return false;
    }
  }
  return SamePluginData(a.plugin_data, b.plugin_data);
}

// Same plane, facing the same way.
bool SameFacingPlane(const WorkItem& a, const WorkItem& b) {
  // The dot product separates back-to-back faces on one plane: normals (0,0,1) and (0,0,-1) give
  // -1 and fail.
  return a.has_frame && b.has_frame && a.frame.Coincides(b.frame) && cgmath::Dot(a.frame.normal, b.frame.normal) >= 0.0;
}

}  // namespace

std::vector<EntityId> ExtrudePlanner::FindFacesInBox(const cgmath::BBox3<double>& box) const {
  return face_index_->FindFacesInBox(box, inverse_transform_);
}

// The two indexes and skip_face name the partners of the merge, which naturally lie on the shared
// boundary. Any other face found there would lose the edge it rests on, so the answer is true and
// the merge is dropped.
bool ExtrudePlanner::SharedEdgeUsedElsewhere(const PolygonSet& a, const PolygonSet& b, size_t a_index,
                                             std::optional<size_t> skip_planned, std::optional<EntityId> skip_face) {
  for (const extrusion::BoundarySegment& piece : extrusion::SharedBoundarySegments(a, b)) {
    // The segment is wrapped as a two-point loop to fit SharedBoundarySegments. Its closing edge
    // runs back over the same stretch, which does no harm since just emptiness is tested.
    const PolygonSet segment{{piece[0], piece[1]}};
    const cgmath::BBox3<double> box = cgmath::BBox3<double>::FromCorners(piece[0], piece[1]);
    for (const EntityId g : FindFacesInBox(box)) {
      // Faces already marked as replaced will be gone, so they have no claim on the edge. An empty
      // skip_face equals no id and skips nothing.
      if (g == skip_face || plan_.replaced_faces.contains(g)) continue;
      if (!extrusion::SharedBoundarySegments(FacePolygons(g).loops, segment).empty()) return true;
    }
    const cgmath::BBox3<double> grown = Grown(box, kPlanarTolerance * 2.0);
    for (size_t k = 0; k < plan_.polygons.size(); ++k) {
      if (k == a_index || k == skip_planned) continue;
      const PolygonSet& loops = plan_.polygons[k].loops;
      if (!BoxesOverlap(PolygonsBounds(loops), grown)) continue;
      if (!extrusion::SharedBoundarySegments(loops, segment).empty()) return true;
    }
  }
  return false;
}

std::expected<void, ModelError> ExtrudePlanner::PreparePreviewAndReplacements() {
  // The walk must have its seeds before merge_candidates first asks it for an order.
  for (const EntityId seed : plan_.replaced_faces) shell_walk_->AddSeed(seed);
  std::vector<PlannedFace>& polygons = plan_.polygons;
  std::vector<WorkItem> items;
  for (const PlannedFace& polygon : polygons) items.push_back(MakeWorkItem(polygon.loops));

  // Existing faces near V that could merge with it, in the order the walk over the surface meets them; faces off
  // that surface never merge. Cheap refusals come first, so the walk only goes as far as a possible merge.
  const auto merge_candidates = [&](size_t v, std::optional<uint64_t> after) {
    std::vector<std::pair<uint64_t, EntityId>> ordered;
    for (const EntityId f : FindFacesInBox(PolygonsBounds(polygons[v].loops))) {
      if (plan_.replaced_faces.contains(f)) continue;
      const PlannedFace& existing = FacePolygons(f);
      if (!SameAttributes(polygons[v].attributes, existing.attributes)) continue;
      if (!SameFacingPlane(items[v], MakeWorkItem(existing.loops))) continue;
      const std::optional<uint64_t> order = shell_walk_->OrderOf(f);
      // With after set to 7, a face of order 7 or lower is left out, so faces already tried are
      // not offered again in the same round.
      if (order && (!after || *order > *after)) ordered.emplace_back(*order, f);
    }
    std::ranges::sort(ordered);
    return ordered;
  };

  // Another pass is needed after a merge because a grown polygon may reach new neighbours. The
  // loop ends because a merge either removes a planned polygon or uses up an existing face.
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t v = 0; v < polygons.size(); ++v) {
      // The header does not advance w, because erasing entry w moves the next polygon into its
      // place.
      for (size_t w = v + 1; w < polygons.size();) {
        const bool pair = BoxesOverlap(items[v].bounds, items[w].bounds) && SameFacingPlane(items[v], items[w]) &&
                          SameAttributes(polygons[v].attributes, polygons[w].attributes);
        // With cut edges present, the edge test runs before MergeCoplanar too, since that call can
        // return an error and fail the plan for a pair that must stay apart anyway.
        if (!pair || (!plan_.cut_edges.empty() &&
                      SharedEdgeUsedElsewhere(polygons[v].loops, polygons[w].loops, v, w, std::nullopt))) {
          ++w;
          continue;
        }
        auto merge = extrusion::MergeCoplanar(polygons[v].loops, polygons[w].loops);
        if (!merge) return std::unexpected(std::move(merge.error()));
        if (!*merge || SharedEdgeUsedElsewhere(polygons[v].loops, polygons[w].loops, v, w, std::nullopt)) {
          ++w;
          continue;
        }
        polygons[v].loops = std::move(**merge);
        items[v] = MakeWorkItem(polygons[v].loops);
        polygons.erase(polygons.begin() + static_cast<ptrdiff_t>(w));
        items.erase(items.begin() + static_cast<ptrdiff_t>(w));
        // Keeps cap_index on the same polygon after the erase. With v = 1 and w = 3, a cap at 3
        // becomes 1, a cap at 5 becomes 4 and a cap at 2 stays.
        if (plan_.cap_index && *plan_.cap_index == w) {
          plan_.cap_index = v;
        } else if (plan_.cap_index && *plan_.cap_index > w) {
          --*plan_.cap_index;
        }
        merged = true;
      }

      for (auto candidates = merge_candidates(v, std::nullopt); !candidates.empty();) {
        const auto [order, f] = candidates.front();
        candidates.erase(candidates.begin());
        const PolygonSet existing = FacePolygons(f).loops;
        auto merge = extrusion::MergeCoplanar(polygons[v].loops, existing);
        if (!merge) return std::unexpected(std::move(merge.error()));
        if (!*merge || SharedEdgeUsedElsewhere(polygons[v].loops, existing, v, std::nullopt, f)) continue;
        polygons[v].loops = std::move(**merge);
        items[v] = MakeWorkItem(polygons[v].loops);
        // From here on the face is skipped both as a candidate and in the shared-edge test.
        plan_.replaced_faces.insert(f);
        merged = true;
        // The polygon has grown, so the list is rebuilt from its new bounds, continuing after the
        // order just used.
        candidates = merge_candidates(v, order);
      }
    }
  }

  // The data read is discarded; the pass exists so that a replaced face which cannot be read fails
  // the plan.
  for (const EntityId replaced : plan_.replaced_faces) {
    if (auto read = ReadExtrusionFace(Face(state_ref_, replaced), transform_); !read) {
      return std::unexpected(std::move(read.error()));
    }
  }
  for (const PlannedFace& polygon : polygons) {
    if (auto valid = extrusion::ValidatePolygon(polygon.loops); !valid)
      return std::unexpected(std::move(valid.error()));
    // The preview copy must be taken before the next loop overwrites the points, so it stays in
    // the planner's frame.
    plan_.preview.polygons.push_back(polygon.loops);
  }
  for (PlannedFace& polygon : polygons) {
    for (auto& loop : polygon.loops) {
      for (Point3& point : loop) {
        point = inverse_transform_.TransformPoint(point);
        // Finiteness is checked after the transform, which can itself overflow, and before the
        // range test so that the two failures give different errors.
        if (!cgmath::IsFinite(point))
          return std::unexpected(ModelError::Geometry("extrusion produces nonfinite geometry"));
        if (!IsInCoordinateRange(point)) {
          return std::unexpected(ModelError(ModelError::kInvalidArgument, CoordinateRangeMessage("extruded geometry")));
        }
      }
    }
  }
  // This has to follow the loop above, because it expects polygons already in the context's frame.
  if (!PlannedFacesStayInRange(*state_, plan_.context_index, polygons)) {
    return std::unexpected(ModelError(ModelError::kInvalidArgument, CoordinateRangeMessage("extruded geometry")));
  }
  return {};
}

}  // namespace model::detail
