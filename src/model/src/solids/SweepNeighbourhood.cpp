// The faces around a sweep: the flat sheet the path is drawn on, the faces filling the profile's holes, and whether
// the profile is joined to other faces. Every question goes through the context's edge and face indexes, so the
// cost follows the path's and the profile's surroundings, not the size of the context.
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "core/detail/FaceLoops.h"
#include "core/detail/ModelState.h"
#include "extrusion/detail/RegionSelection.h"
#include "foundation/geometry/PolygonNormal.h"
#include "pushpull/detail/ContextTopology.h"
#include "solids/detail/SweepPlan.h"

namespace model::detail {
namespace {

using Point = cgmath::Point3<double>;
using Vector = cgmath::Vector3<double>;

// A path segment lies along an edge when both its ends are this close to the edge's line, and it follows the edge
// when the two overlap by more than this.
constexpr double kPathOnEdgeLine = 1e-9;
// Edges shorter than this carry no path.
constexpr double kShortestSweepPathEdge = 1e-8;

class Surroundings {
 public:
  Surroundings(ModelState& state, uint64_t context, EntityId profile)
      : state_(state),
        context_(context),
        topology_(state, context),
        index_(state.GetFaceIndex(context)),
        profile_(profile) {}

  const ContextTopology& Topology() const { return topology_; }

  // The frame of a face other than the profile whose every point lies on it; nothing for any other face.
  const std::optional<Plane>& PlanarFrame(EntityId face) {
    auto found = planar_.find(face);
    if (found != planar_.end()) return found->second;
    std::optional<Plane> frame;
    if (face != profile_) {
      const PolygonSet& loops = index_.PolygonsOf(face);
      if (!loops.empty() && geometry::PolygonNormal(loops.front())) {
        const Plane plane = MakePolygonFrame(loops);
        if (AllPointsOnPlane(loops, plane)) frame = plane;
      }
    }
    return planar_.emplace(face, frame).first->second;
  }

  // A planar face whose neighbours other than the profile are all planar and lie in its plane.
  bool IsSheetFace(EntityId face) {
    auto found = sheet_.find(face);
    if (found != sheet_.end()) return found->second;
    bool sheet = PlanarFrame(face).has_value();
    if (sheet) {
      const Plane frame = *PlanarFrame(face);
      for (const EntityId edge : topology_.FaceEdges(face)) {
        for (const EntityId neighbour : topology_.EdgeFaces(edge)) {
          if (neighbour == profile_) continue;
          const std::optional<Plane>& other = PlanarFrame(neighbour);
          if (!other || !frame.Coincides(*other)) sheet = false;
        }
        if (!sheet) break;
      }
    }
    sheet_.emplace(face, sheet);
    return sheet;
  }

  // The edges, ascending, that a path segment runs along for more than kPathOnEdgeLine.
  std::set<EntityId> EdgesAlong(std::span<const Point> path) {
    std::set<EntityId> along;
    for (size_t i = 1; i < path.size(); ++i) {
      const Point& a = path[i - 1];
      const Point& b = path[i];
      if (!cgmath::IsFinite(a) || !cgmath::IsFinite(b)) continue;
      cgmath::BBox3<double> box = cgmath::BBox3<double>::FromCorners(a, b);
      box.min = box.min - Vector{2 * kPathOnEdgeLine, 2 * kPathOnEdgeLine, 2 * kPathOnEdgeLine};
      box.max = box.max + Vector{2 * kPathOnEdgeLine, 2 * kPathOnEdgeLine, 2 * kPathOnEdgeLine};
      for (const EntityId edge : state_.EdgesInBox(context_, box)) {
        if (!along.contains(edge) && SegmentFollowsEdge(edge, a, b)) along.insert(edge);
      }
    }
    return along;
  }

 private:
  Point PositionOf(EntityId vertex) const { return state_.entities[vertex].payload.Get<VertexRecord>().position; }

  bool SegmentFollowsEdge(EntityId edge, const Point& a, const Point& b) const {
    const EdgeRecord& record = state_.entities[edge].payload.Get<EdgeRecord>();
    const Point s = PositionOf(record.start);
    const Point t = PositionOf(record.end);
    const Vector st = t - s;
    const double length = cgmath::Length(st);
    if (length < kShortestSweepPathEdge) return false;
    for (const Point& p : {a, b}) {
      if (!(cgmath::Length(cgmath::Cross(p - s, st)) <= kPathOnEdgeLine * length)) return false;
    }
    const Vector u = st / length;
    const double pa = cgmath::Dot(a - s, u);
    const double pb = cgmath::Dot(b - s, u);
    return std::min(std::max(pa, pb), length) - std::max(std::min(pa, pb), 0.0) > kPathOnEdgeLine;
  }

  ModelState& state_;
  uint64_t context_;
  ContextTopology topology_;
  const FaceIndex& index_;
  EntityId profile_;
  std::map<EntityId, std::optional<Plane>> planar_;
  std::map<EntityId, bool> sheet_;
};

std::set<EntityId> ProfileEdges(const ContextTopology& topology, EntityId profile) {
  const std::vector<EntityId> edges = topology.FaceEdges(profile);
  return {edges.begin(), edges.end()};
}

std::set<EntityId> PathSheet(Surroundings& around, EntityId profile, std::span<const Point> path) {
  std::set<EntityId> sheet;
  for (const EntityId edge : around.EdgesAlong(path)) {
    for (const EntityId face : around.Topology().EdgeFaces(edge)) {
      if (face != profile && around.PlanarFrame(face)) sheet.insert(face);
    }
  }
  std::vector<EntityId> work(sheet.begin(), sheet.end());
  for (size_t i = 0; i < work.size(); ++i) {
    for (const EntityId edge : around.Topology().FaceEdges(work[i])) {
      for (const EntityId face : around.Topology().EdgeFaces(edge)) {
        if (sheet.contains(face) || !around.IsSheetFace(face)) continue;
        sheet.insert(face);
        work.push_back(face);
      }
    }
  }
  return sheet;
}

// Only a free-standing flat arrangement has hole faces: every face joined to the profile across edges must be a
// valid face in its plane, and a hole face lies inside one of the profile's holes.
std::set<EntityId> HoleFaces(const ContextTopology& topology, const Face& profile) {
  const cgmath::Affine3<double> identity;
  auto polygon = ReadExtrusionFace(profile, identity);
  if (!polygon || polygon->size() <= 1 || !ValidateSweepPolygon(*polygon)) return {};
  const Plane frame = MakePolygonFrame(*polygon);
  std::set<EntityId> holes;
  std::vector<EntityId> visit{profile.GetId()};
  std::set<EntityId> visited{profile.GetId()};
  for (size_t i = 0; i < visit.size(); ++i) {
    const Face face(profile.GetState(), visit[i]);
    auto loops = ReadExtrusionFace(face, identity);
    if (!loops || !ValidateSweepPolygon(*loops) || !AllPointsOnPlane(*loops, frame)) return {};
    if (visit[i] != profile.GetId()) {
      for (size_t h = 1; h < polygon->size(); ++h) {
        if (extrusion::Covered(*loops, PolygonSet{(*polygon)[h]}, frame)) {
          holes.insert(visit[i]);
          break;
        }
      }
    }
    for (const EntityId edge : topology.FaceEdges(visit[i])) {
      for (const EntityId neighbour : topology.EdgeFaces(edge)) {
        if (visited.insert(neighbour).second) visit.push_back(neighbour);
      }
    }
  }
  return holes;
}

}  // namespace

SweepNeighbourhood AnalyseSweepNeighbourhood(ModelState& state, const Face& profile, std::span<const Point> path) {
  SweepNeighbourhood result;
  result.context = state.FindOwnerContext(profile.GetId()).value_or(0);
  Surroundings around(state, result.context, profile.GetId());
  result.path_sheet = PathSheet(around, profile.GetId(), path);
  const std::set<EntityId> profile_edges = ProfileEdges(around.Topology(), profile.GetId());
  for (const EntityId face : result.path_sheet) {
    const std::vector<EntityId> edges = around.Topology().FaceEdges(face);
    if (std::ranges::any_of(edges, [&](EntityId e) { return profile_edges.contains(e); })) {
      result.profile_on_path_sheet = true;
      break;
    }
  }
  result.hole_faces = HoleFaces(around.Topology(), profile);
  return result;
}

std::expected<void, ModelError> CountProfileEdgeUses(ModelState& state, const Face& profile,
                                                     SweepNeighbourhood& neighbourhood) {
  const ContextTopology topology(state, neighbourhood.context);
  for (const EntityId edge : topology.FaceEdges(profile.GetId())) {
    const std::vector<EntityId> faces = topology.EdgeFaces(edge);
    if (faces.size() > 2)
      return std::unexpected(ModelError::Geometry("The profile already has a nonmanifold boundary."));
    const auto kept = std::ranges::count_if(faces, [&](EntityId f) { return !neighbourhood.hole_faces.contains(f); });
    if (kept == 2) neighbourhood.profile_attached = true;
  }
  return {};
}

}  // namespace model::detail
