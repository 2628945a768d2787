// Unselected faces whose plane still holds a moved edge are rebuilt to follow it instead of getting a wall: each edge
// they take in, s to e, becomes the detour s, s', e', e through the moved copies.
#include <vector>

#include "core/detail/ModelState.h"
#include "extrusion/detail/ExtrudeFacesPlanner.h"

namespace model::detail::extrusion {

void ExtrudeFacesPlanner::ReshapeSurroundingFaces() {
  for (const auto& [face, followed] : surrounding_faces) {
    NewFace reshaped{.loops = {}, .record = state.entities[face].payload.Get<FaceRecord>(), .reported = false};
    reshaped.record.loops.clear();
    for (const std::vector<EdgeUseRecord>& uses : FaceUses(face)) {
      KeyLoop& loop = reshaped.loops.emplace_back();
      for (const EdgeUseRecord& use : uses) {
        const EdgeRecord& edge = state.entities[use.edge].payload.Get<EdgeRecord>();
        const EntityId start = use.reversed ? edge.end : edge.start;
        const EntityId end = use.reversed ? edge.start : edge.end;
        loop.push_back({start, -1});
        const auto taken_in = followed.find(use.edge);
        if (taken_in == followed.end()) continue;
        loop.push_back(MovedKey(start, taken_in->second));
        loop.push_back(MovedKey(end, taken_in->second));
        detour_vertices.insert(start);
        detour_vertices.insert(end);
      }
    }
    replaced_faces.emplace_back(new_faces.size(), face);
    new_faces.push_back(std::move(reshaped));
  }
}

}  // namespace model::detail::extrusion
