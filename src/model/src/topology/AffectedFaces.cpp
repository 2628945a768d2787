// The fourth step of a face split: the existing faces the insertion may change, copied before anything touches
// them.
#include "topology/detail/AffectedFaces.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/detail/FaceIndex.h"
#include "core/detail/ModelState.h"
#include "foundation/geometry/SearchBox.h"
#include "topology/detail/FaceSplitContext.h"
#include "topology/detail/TopologyRecords.h"

namespace model::detail {
// File-local helpers, named apart from those of the other files compiled in one batch.
namespace affected_faces {

using FacesAtVertex = std::unordered_map<EntityId, std::set<EntityId>>;

struct AffectedFaceSearch {
  FaceSplitContext& split;
  std::set<EntityId> faces;
  FacesAtVertex faces_at_vertex;

  // The faces of the live edge uses along `edge`, noted as faces around each of `vertices` too.
  void CollectFacesAtEdge(EntityId edge, std::span<const EntityId> vertices) {
    const std::span<const EntityId> found = split.state.EdgeUsesAtEdge(split.context, edge);
    const std::vector<EntityId> uses(found.begin(), found.end());
    for (const EntityId use : uses) {
      const EntityRecord* record = split.state.entities.FindLive(use);
      if (record == nullptr) continue;
      const EntityId face = record->payload.Get<EdgeUseRecord>().face;
      faces.insert(face);
      for (const EntityId vertex : vertices) faces_at_vertex[vertex].insert(face);
    }
  }
};

const EntityRecord* FindLiveFace(const ModelState& state, EntityId face) {
  return state.entities.FindLive(face);
}

// The first loop's edge uses of a face, as the edges they run along.
template <typename Visit>
void ForEachOuterLoopEdge(const ModelState& state, const FaceRecord& face, Visit visit) {
  if (face.loops.empty()) return;
  const LoopRecord& loop = std::as_const(state.entities)[face.loops.front()].payload.Get<LoopRecord>();
  for (const EntityId use : loop.edge_uses) visit(std::as_const(state.entities)[use].payload.Get<EdgeUseRecord>().edge);
}

// Whether one of the vertex's faces, in ascending id, lies in the plane by its outer loop.
bool VertexHasFaceInPlane(const ModelState& state, const FacesAtVertex& faces_at_vertex, EntityId vertex,
                          const Plane& plane) {
  const auto found = faces_at_vertex.find(vertex);
  if (found == faces_at_vertex.end()) return false;
  for (const EntityId face : found->second) {
    const EntityRecord* record = FindLiveFace(state, face);
    if (record == nullptr) continue;
    const FaceRecord& face_record = record->payload.Get<FaceRecord>();
    if (face_record.loops.empty()) continue;
    bool in_plane = true;
    ForEachOuterLoopEdge(state, face_record, [&](EntityId edge) {
      const EdgeRecord& e = StoredEdge(state, edge);
      in_plane =
          in_plane && plane.Contains(StoredPosition(state, e.start)) && plane.Contains(StoredPosition(state, e.end));
    });
    if (in_plane) return true;
  }
  return false;
}

void CollectAlongSplitEdges(AffectedFaceSearch& search) {
  for (const auto& [edge, pieces] : search.split.replacements) {
    if (pieces.size() < 2) continue;
    std::vector<EntityId> piece_ends;
    for (const EntityId piece : pieces) {
      const EdgeRecord& record = StoredEdge(search.split.state, piece);
      piece_ends.push_back(record.start);
      piece_ends.push_back(record.end);
    }
    search.CollectFacesAtEdge(edge, piece_ends);
  }
}

void CollectAroundSeeds(AffectedFaceSearch& search) {
  FaceSplitContext& split = search.split;
  for (const EntityId seed : split.SeedVertices()) {
    const Point3& position = StoredPosition(split.state, seed);
    std::vector<EntityId> coincident{seed};
    for (const EntityId vertex : split.vertices) {
      if (vertex != seed && cgmath::LengthSquared(StoredPosition(split.state, vertex) - position) <=
                                kPlanarTolerance * kPlanarTolerance) {
        coincident.push_back(vertex);
      }
    }
    const EntityId seed_only[] = {seed};
    for (const EntityId vertex : coincident) {
      const std::span<const EntityId> found = split.state.EdgesAtVertex(split.context, vertex);
      const std::vector<EntityId> edges(found.begin(), found.end());
      for (const EntityId edge : edges) search.CollectFacesAtEdge(edge, seed_only);
    }
  }
}

// Planes in which some new edge of the segment touches no face of the plane at either end.
std::vector<const Plane*> PlanesWithFloatingFillEdges(const AffectedFaceSearch& search) {
  const FaceSplitContext& split = search.split;
  std::vector<const Plane*> candidates;
  for (const Plane& plane : split.planes) {
    for (const EntityId edge : split.fill_edges) {
      if (!split.EdgeLiesInPlane(plane, edge)) continue;
      const EdgeRecord& record = StoredEdge(split.state, edge);
      if (!VertexHasFaceInPlane(split.state, search.faces_at_vertex, record.start, plane) &&
          !VertexHasFaceInPlane(split.state, search.faces_at_vertex, record.end, plane)) {
        candidates.push_back(&plane);
        break;
      }
    }
  }
  return candidates;
}

// The axis whose projection onto the plane is longest, the earlier axis on ties, normalised.
Vector3 DirectionInPlane(const Vector3& normal) {
  Vector3 best{0, 0, 0};
  double best_length = 0.0;
  for (const Vector3& axis : {Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{0, 0, 1}}) {
    const Vector3 projected = axis - normal * cgmath::Dot(axis, normal);
    const double length = cgmath::LengthSquared(projected);
    if (length > best_length) {
      best = projected;
      best_length = length;
    }
  }
  return best / std::sqrt(best_length);
}

// Whether the box of the face's outer loop meets `box`.
bool OutlineMeets(const ModelState& state, const FaceRecord& face, const BBox3& box) {
  BBox3 outline = BBox3::Empty();
  ForEachOuterLoopEdge(state, face, [&](EntityId edge) {
    const EdgeRecord& e = StoredEdge(state, edge);
    outline.Grow(StoredPosition(state, e.start));
    outline.Grow(StoredPosition(state, e.end));
  });
  return outline.Intersects(box);
}

// Whether a live edge use of the face runs along a live edge of the context that lies in the plane and whose box
// meets `box`.
bool HasEdgeInPlaneAndBox(const ModelState& state, uint64_t context, const FaceRecord& face, const Plane& plane,
                          const BBox3& box) {
  for (const EntityId loop : face.loops) {
    for (const EntityId use : std::as_const(state.entities)[loop].payload.Get<LoopRecord>().edge_uses) {
      const EntityRecord* use_record = state.entities.FindLive(use);
      if (use_record == nullptr) continue;
      const EntityId edge = use_record->payload.Get<EdgeUseRecord>().edge;
      if (!IsLiveEdgeOf(state, context, edge)) continue;
      const EdgeRecord& record = StoredEdge(state, edge);
      const Point3& from = StoredPosition(state, record.start);
      const Point3& to = StoredPosition(state, record.end);
      if (plane.Contains(from) && plane.Contains(to) && BBox3::FromCorners(from, to).Intersects(box)) return true;
    }
  }
  return false;
}

Point3 Middle(const FaceSplitContext& split) {
  return split.start + (split.end - split.start) * 0.5;
}

// The live faces not found yet whose outer loop's box meets the segment's midpoint, ascending.
std::vector<EntityId> FacesAroundMiddle(const AffectedFaceSearch& search) {
  FaceSplitContext& split = search.split;
  const Point3 middle = Middle(split);
  const BBox3 middle_box = geometry::GrowSearchBox(BBox3::FromCorners(middle, middle), kPlanarTolerance);
  std::vector<EntityId> around_middle = split.state.GetFaceIndex(split.context).FindFacesInBox(middle_box, {});
  std::erase_if(around_middle, [&](EntityId face) {
    const EntityRecord* record = FindLiveFace(split.state, face);
    return search.faces.contains(face) || record == nullptr ||
           !OutlineMeets(split.state, record->payload.Get<FaceRecord>(), middle_box);
  });
  return around_middle;
}

// A segment that touches no face of a plane may still lie inside one: the plane's faces that an edge on the way
// from the midpoint out of the context's bounds belongs to, and whose outer loop's box holds the midpoint. Those
// are looked for among the faces whose boxes hold the midpoint, which the face index finds at once; the edges
// along the way can be as many as the plane holds.
void CollectAroundFloatingSegment(AffectedFaceSearch& search) {
  FaceSplitContext& split = search.split;
  if (split.planes.empty() || split.fill_edges.empty()) return;
  const std::vector<const Plane*> candidates = PlanesWithFloatingFillEdges(search);
  if (candidates.empty()) return;

  const std::vector<EntityId> around_middle = FacesAroundMiddle(search);
  if (around_middle.empty()) return;
  const Point3 middle = Middle(split);
  for (const Plane* plane : candidates) {
    const BBox3 bounds = split.state.IndexedBounds(split.context);
    if (!bounds.Contains(middle)) continue;
    const double reach = cgmath::Distance(middle, bounds.min) + cgmath::Distance(bounds.max, bounds.min);
    const Point3 far = middle + DirectionInPlane(plane->normal) * reach;
    const BBox3 path = BBox3::FromCorners(middle, far);
    const BBox3 query = geometry::GrowSearchBox(
        {{std::max(bounds.min.x, path.min.x), std::max(bounds.min.y, path.min.y), std::max(bounds.min.z, path.min.z)},
         {std::min(bounds.max.x, path.max.x), std::min(bounds.max.y, path.max.y), std::min(bounds.max.z, path.max.z)}},
        kPlanarTolerance);
    for (const EntityId face : around_middle) {
      const FaceRecord& record = split.state.entities.FindLive(face)->payload.Get<FaceRecord>();
      if (HasEdgeInPlaneAndBox(split.state, split.context, record, *plane, query)) search.faces.insert(face);
    }
  }
}

}  // namespace affected_faces

void CaptureAffectedFaces(FaceSplitContext& split) {
  using namespace affected_faces;
  AffectedFaceSearch search{split, {}, {}};
  CollectAlongSplitEdges(search);
  CollectAroundSeeds(search);
  CollectAroundFloatingSegment(search);
  for (const EntityId face : search.faces) CaptureFace(split, face);
}

bool CapturesNoFaceInAnyPlane(FaceSplitContext& split) {
  using namespace affected_faces;
  if (split.Contents().faces.empty()) return true;
  AffectedFaceSearch search{split, {}, {}};
  CollectAlongSplitEdges(search);
  CollectAroundSeeds(search);
  return search.faces.empty() && FacesAroundMiddle(search).empty();
}

void CaptureFace(FaceSplitContext& split, EntityId face) {
  const EntityRecord* record = split.state.entities.FindLive(face);
  if (record == nullptr) return;
  const FaceRecord& face_record = record->payload.Get<FaceRecord>();
  CapturedFace captured{.face = face, .loops = {}, .attributes = *face_record.attributes, .hidden = face_record.hidden};
  for (const EntityId loop : face_record.loops) {
    LoopEdges edges;
    for (const EntityId use : std::as_const(split.state.entities)[loop].payload.Get<LoopRecord>().edge_uses) {
      const EdgeUseRecord& use_record = std::as_const(split.state.entities)[use].payload.Get<EdgeUseRecord>();
      edges.edges.push_back(use_record.edge);
      edges.reversed.push_back(use_record.reversed);
    }
    captured.loops.push_back(std::move(edges));
  }
  split.captured_faces.push_back(std::move(captured));
}

}  // namespace model::detail
