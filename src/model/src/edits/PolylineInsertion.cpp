// Drawing a polyline as straight edges in one call: runs of segments are laid first and their plane's faces rebuilt
// once per run, falling back to drawing the run's segments one by one when that pass cannot promise their faces.
#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "core/detail/OperationLock.h"
#include "core/detail/PlanarPolygon.h"
#include "core/detail/ResolveRecord.h"
#include "edits/detail/EdgeMaterial.h"
#include "foundation/geometry/SearchBox.h"
#include "model/EdgeInsertionResult.h"
#include "model/Entities.h"
#include "model/FaceFill.h"
#include "model/Material.h"
#include "model/ModelOperation.h"
#include "model/OnSegment.h"
#include "model/StopCheck.h"
#include "model/Vertex.h"
#include "topology/detail/CurveChains.h"
#include "topology/detail/FaceFillPolicy.h"
#include "topology/detail/LaidRun.h"
#include "topology/detail/SplitFacesByEdges.h"
#include "topology/detail/TopologyRecords.h"

namespace model {
namespace {
namespace polyline_insertion {

using Point3 = cgmath::Point3<double>;

// Segments laid before their plane is rebuilt: enough to share the rebuild's fixed costs, few enough that the
// faces it gathers stay local.
constexpr size_t kRunSegments = 128;

bool WithinSegment(const Point3& p, const Point3& a, const Point3& b) {
  const cgmath::Vector3<double> along = b - a;
  const double length_squared = cgmath::LengthSquared(along);
  const double t = std::clamp(cgmath::Dot(p - a, along) / length_squared, 0.0, 1.0);
  return cgmath::Length(p - (a + along * t)) <= detail::kPlanarTolerance;
}

// The live edges of the context in `box` with both ends on the segment from `a` to `b` by `on`, ordered from `a`.
template <typename OnRule>
std::vector<EntityId> EdgesWithEndsOn(detail::ModelState& state, uint64_t context, const detail::BBox3& box,
                                      const Point3& a, const Point3& b, OnRule on) {
  std::vector<std::pair<double, EntityId>> found;
  for (const EntityId edge : state.EdgesInBox(context, box)) {
    const detail::EdgeRecord& record = detail::StoredEdge(state, edge);
    const Point3& start = detail::StoredPosition(state, record.start);
    const Point3& end = detail::StoredPosition(state, record.end);
    if (!on(start, a, b) || !on(end, a, b)) continue;
    found.emplace_back(std::min(cgmath::Dot(start - a, b - a), cgmath::Dot(end - a, b - a)), edge);
  }
  std::ranges::sort(found);
  std::vector<EntityId> edges;
  edges.reserve(found.size());
  for (const auto& [along, edge] : found) edges.push_back(edge);
  return edges;
}

// The live edges of the context lying along the segment from `a` to `b` within the planar tolerance.
std::vector<EntityId> EdgesAlong(detail::ModelState& state, uint64_t context, const Point3& a, const Point3& b) {
  detail::BBox3 box = detail::BBox3::FromCorners(a, a);
  box.Grow(b);
  return EdgesWithEndsOn(state, context, geometry::GrowSearchBox(box, detail::kPlanarTolerance), a, b, WithinSegment);
}

// The live edges with both ends on the segment by OnSegment: the report's rule, which callers searching for the
// drawn edges share.
std::vector<EntityId> EdgesOnSegment(detail::ModelState& state, uint64_t context, const Point3& a, const Point3& b) {
  return EdgesWithEndsOn(state, context, ReachOfSegment(a, b), a, b, OnSegment);
}

// The box of the points, grown by the tolerance.
detail::BBox3 BoxOf(std::span<const Point3> points) {
  detail::BBox3 box = detail::BBox3::Empty();
  for (const Point3& point : points) box.Grow(point);
  return geometry::GrowSearchBox(box, detail::kPlanarTolerance);
}

// Lays the segments between points[first - 1] and points[last - 1] and rebuilds their plane's faces once, in a
// scope of its own. False, with nothing changed, when some segment met geometry in another plane, or laying or
// the rebuild could not promise what drawing the segments one by one gives; a stop is an error.
std::expected<bool, ModelError> DrawRunAtOnce(detail::ModelState& state, uint64_t context,
                                              std::span<const Point3> points, size_t first, size_t last,
                                              std::optional<EntityId> material, const detail::FaceFillPolicy& policy) {
  // A policy that judges loops sees them one segment at a time, which this pass does not offer.
  if (policy.accept_loop) return false;
  const detail::BBox3 box = BoxOf(points.subspan(first - 1, last - first + 1));
  detail::LaidRun run(state, context, std::span(&box, 1), policy);
  std::optional<detail::Plane> plane;
  std::vector<size_t> rebuilt_segments;
  std::unordered_set<EntityId> fill;
  for (size_t i = first; i < last; ++i) {
    if (StopRequested()) return std::unexpected(StoppedError());
    if (detail::SegmentEndsError(state, context, points[i - 1], points[i])) return false;
    auto laid = detail::LaySegmentNotingPlanes(state, context, points[i - 1], points[i], material, policy);
    if (!laid) {
      if (StopRequested()) return std::unexpected(StoppedError());
      return false;
    }
    detail::RestoreCurveChainsAt(state, context, laid->split.crossing_vertices);
    run.NoteSplits(laid->split_edges);
    for (const auto& [edge, pieces] : laid->split_edges) {
      if (fill.erase(edge) != 0) fill.insert(pieces.begin(), pieces.end());
    }
    // A segment that only grows a dangling chain rebuilds no face.
    if (laid->only_grows_chain) continue;
    for (const std::array<Point3, 3>& spanned : laid->plane_points) {
      if (!plane) {
        const std::optional<detail::Plane> made =
            detail::MakePlaneFrame(spanned[0], spanned[1] - spanned[0], spanned[2] - spanned[0]);
        if (!made) return false;
        plane = *made;
      }
      if (!std::ranges::all_of(spanned, [&](const Point3& p) { return plane->Contains(p); })) return false;
    }
    fill.insert(laid->fill_edges.begin(), laid->fill_edges.end());
    rebuilt_segments.push_back(i);
  }
  std::vector<EntityId> along;
  std::vector<EntityId> fill_edges;
  if (plane) {
    for (const size_t i : rebuilt_segments) {
      if (!plane->Contains(points[i - 1]) || !plane->Contains(points[i])) continue;
      const std::vector<EntityId> edges = EdgesAlong(state, context, points[i - 1], points[i]);
      along.insert(along.end(), edges.begin(), edges.end());
    }
    std::ranges::sort(along);
    along.erase(std::ranges::unique(along).begin(), along.end());
    for (const EntityId edge : fill) {
      if (detail::IsLiveEdgeOf(state, context, edge)) fill_edges.push_back(edge);
    }
    std::ranges::sort(fill_edges);
  }
  auto finished = run.Finish(plane, along, fill_edges);
  if (StopRequested()) return std::unexpected(StoppedError());
  return finished.value_or(false);
}

}  // namespace polyline_insertion
}  // namespace

std::expected<EdgeInsertionResult, ModelError> Entities::AddEdges(const ModelOperation& operation,
                                                                  std::span<const cgmath::Point3<double>> points,
                                                                  std::optional<Material> material,
                                                                  const FaceFill& fill) const {
  using namespace polyline_insertion;
  // A lone segment has no run to share a rebuild with; its report keeps what lies on it by the polyline's rule.
  if (points.size() == 2) {
    auto inserted = AddEdge(operation, points[0], points[1], std::move(material), fill);
    if (inserted) {
      std::erase_if(inserted->edges, [&](const Edge& edge) {
        return !OnSegment(edge.GetStart().GetPosition(), points[0], points[1]) ||
               !OnSegment(edge.GetEnd().GetPosition(), points[0], points[1]);
      });
    }
    return inserted;
  }
  auto locked = detail::LockActiveContext(state_, operation,
                                          "edge insertion requires the active operation for this model", context_);
  if (!locked) return std::unexpected(std::move(locked.error()));
  detail::ModelState& state = **locked;
  if (points.size() < 2) {
    return std::unexpected(ModelError(ModelError::kGeometry, "a polyline requires two points", {}, {context_}));
  }
  auto material_id = detail::EdgeMaterialIn(state, context_, material);
  if (!material_id) return std::unexpected(std::move(material_id.error()));
  const detail::FaceFillPolicy policy = detail::MakeFaceFillPolicy(fill, state_);
  // Every run nests in this scope, so a failure part way takes the whole polyline back.
  detail::MutationWriter writer(state);
  const size_t faces_before = state.contexts[context_].faces.size();
  for (size_t first = 1; first < points.size(); first += kRunSegments) {
    const size_t last = std::min(points.size(), first + kRunSegments);
    auto at_once = DrawRunAtOnce(state, context_, points, first, last, *material_id, policy);
    if (!at_once) return std::unexpected(std::move(at_once.error()));
    if (*at_once) continue;
    for (size_t i = first; i < last; ++i) {
      if (StopRequested()) return std::unexpected(StoppedError());
      auto inserted = AddEdge(operation, points[i - 1], points[i], material, fill);
      if (!inserted) return std::unexpected(std::move(inserted.error()));
    }
  }
  EdgeInsertionResult result;
  result.made_faces = state.contexts[context_].faces.size() > faces_before;
  for (size_t i = 1; i < points.size(); ++i) {
    if (StopRequested()) return std::unexpected(StoppedError());
    for (const EntityId edge : EdgesOnSegment(state, context_, points[i - 1], points[i])) {
      if (result.edges.empty() || result.edges.back().GetId() != edge) result.edges.emplace_back(state_, edge);
    }
  }
  writer.Finish();
  return result;
}

}  // namespace model
