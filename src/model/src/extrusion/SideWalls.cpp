// The walls that join a selected face's edges to their moved copies, and the surrounding faces that take a moved
// edge in instead of a wall.
#include <vector>

#include "core/detail/ModelState.h"
#include "extrusion/detail/ExtrudeFacesPlanner.h"

namespace model::detail::extrusion {

void ExtrudeFacesPlanner::BuildSideWalls(const FaceInfo& info, int32_t group, bool flipped) {
  const FaceRecord wall_record{.loops = {},
                               .attributes = FaceAttributes{.material = info.record.attributes->material,
                                                            .layer = info.record.attributes->layer},
                               .hidden = false};
  for (const EdgeLoop& loop : OrientedLoops(info)) {
    for (const LoopEdge& loop_edge : loop) {
      if (shared_edges.contains(loop_edge.edge)) continue;
      const std::vector<EntityId> others = OtherFacesAtEdge(loop_edge.edge, info.id);
      if (others.size() == 1 && !faces.contains(others.front())) {
        // A neighbour whose plane still holds the moved edge is reshaped to follow it instead of getting a wall.
        const EntityId neighbour = others.front();
        const Plane* frame = FaceFrame(neighbour);
        if (frame != nullptr && frame->Contains(KeyPosition({loop_edge.from, group})) &&
            frame->Contains(KeyPosition({loop_edge.to, group}))) {
          surrounding_faces[neighbour][loop_edge.edge] = group;
          continue;
        }
      }

      KeyLoop wall{
          {loop_edge.from, -1}, {loop_edge.to, -1}, MovedKey(loop_edge.to, group), MovedKey(loop_edge.from, group)};
      if (flipped) std::ranges::reverse(wall);
      const std::vector<Point3> corners = LoopPositions({&wall, 1}).front();
      if (FlatNormal({corners})) {
        planar_walls.push_back(new_faces.size());
        new_faces.push_back({.loops = {std::move(wall)}, .record = wall_record, .reported = false});
        continue;
      }
      // A twisted wall splits along its shorter diagonal; on a tie, from the first key to the third.
      const bool across_second = Distance(corners[1], corners[3]) < Distance(corners[0], corners[2]);
      const size_t a = across_second ? 1 : 0;
      const VertexKey k0 = wall[a];
      const VertexKey k1 = wall[a + 1];
      const VertexKey k2 = wall[a + 2];
      const VertexKey k3 = wall[(a + 3) % 4];
      soft_edges.insert(MakeEdgeKey(k0, k2));
      new_faces.push_back({.loops = {{k0, k1, k2}}, .record = wall_record, .reported = false});
      new_faces.push_back({.loops = {{k2, k3, k0}}, .record = wall_record, .reported = false});
    }
  }
}

}  // namespace model::detail::extrusion
