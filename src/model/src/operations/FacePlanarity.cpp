// A face's loop corners and whether the face lies in the plane of its outer loop.
#include "operations/detail/FacePlanarity.h"

#include "core/detail/ModelState.h"
#include "core/detail/PlanarPolygon.h"
#include "foundation/geometry/PolygonNormal.h"

namespace model::detail {

// Walks from a face through its loops, edge uses and edges to list the corners of each loop, then
// tests those corners against a single plane. The plane comes from the first loop in the face's
// list, which is taken as the outer one, so loop order matters. Both functions only read the
// state.
std::vector<std::vector<LoopCorner>> FaceLoopCorners(const ModelState& state, EntityId face) {
  const RecordStore& records = state.entities;
  const auto& loops = records[face].payload.Get<FaceRecord>().loops;
  std::vector<std::vector<LoopCorner>> corners;
  corners.reserve(loops.size());
  for (const EntityId loop : loops) {
    const auto& uses = records[loop].payload.Get<LoopRecord>().edge_uses;
    std::vector<LoopCorner>& loop_corners = corners.emplace_back();
    loop_corners.reserve(uses.size());
    for (const EntityId use_id : uses) {
      const EdgeUseRecord& use = records[use_id].payload.Get<EdgeUseRecord>();
      const EdgeRecord& edge = records[use.edge].payload.Get<EdgeRecord>();
      // A corner is the vertex where the use begins. For an edge from A to B, a forward use gives
      // A and a reversed use gives B.
      loop_corners.push_back({use.edge, use.reversed ? edge.end : edge.start});
    }
  }
  return corners;
}

bool IsFacePlanar(const ModelState& state, EntityId face) {
  const std::vector<std::vector<LoopCorner>> corners = FaceLoopCorners(state, face);
  if (corners.empty()) return false;
  const auto position = [&](const LoopCorner& corner) {
    return state.entities[corner.vertex].payload.Get<VertexRecord>().position;
  };
  std::vector<Point3> outer;
  outer.reserve(corners.front().size());
  for (const LoopCorner& corner : corners.front()) outer.push_back(position(corner));
  const std::optional<Vector3> normal = geometry::PolygonNormal(outer);
  // Without a normal there is no plane to test against, so the face counts as not planar.
  if (!normal) return false;
  const Plane plane = MakeNormalFrame(outer.front(), *normal);
  // The outer loop is tested too, since having a normal does not prove its own corners coplanar.
  for (const std::vector<LoopCorner>& loop : corners) {
    for (const LoopCorner& corner : loop) {
      if (!plane.Contains(position(corner))) return false;
    }
  }
  return true;
}

}  // namespace model::detail
