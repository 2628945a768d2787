// Face groups and their orientation: selected faces that share an edge move together, all facing one side.
#include <algorithm>
#include <cmath>
#include <map>
#include <ranges>
#include <utility>
#include <vector>

#include "core/detail/ModelState.h"
#include "extrusion/detail/ExtrudeFacesPlanner.h"
#include "extrusion/detail/UnionFind.h"

namespace model::detail::extrusion {

namespace {

// Two selected faces of one group across a shared edge; `same_direction` when both run the edge the same way, so
// that one of them must turn over for the two to face one side.
struct FacePair {
  // Always the face with the lower id, because a pair is recorded only from that side.
  EntityId first;
  EntityId second;
  bool same_direction = false;
};

}  // namespace

// Joins neighbouring faces into groups, numbers the groups, then walks each one from a seed face
// to find which members must turn over. It needs the faces from `CollectFaces`, and leaves group
// numbers, normals and `reversed_faces` for the steps that follow.
std::expected<void, ModelError> ExtrudeFacesPlanner::BuildSurfaces(std::optional<EntityId> reference_face) {
  std::vector<FacePair> pairs;
  UnionFind<EntityId> groups;
  for (const EntityId face : face_order) {
    groups.Root(face);
    for (const EdgeLoop& loop : faces.at(face).loops) {
      for (const LoopEdge& loop_edge : loop) {
        std::optional<EntityId> other_use;
        size_t others = 0;
        // Counts unselected faces as well, so an edge where three faces meet is refused even when
        // only one of them is selected.
        for (const EntityId use : state.EdgeUsesAtEdge(context, loop_edge.edge)) {
          if (state.entities[use].payload.Get<EdgeUseRecord>().face == face) continue;
          ++others;
          other_use = use;
        }
        if (others > 1) {
          return std::unexpected(
              ModelError::Geometry("Extrude can't move faces along an edge shared by more than two faces."));
        }
        if (others == 0) continue;
        const EdgeUseRecord& use = state.entities[*other_use].payload.Get<EdgeUseRecord>();
        const auto other = faces.find(use.face);
        // Both faces of a pair meet the edge. For faces 3 and 7 it is recorded while walking 3 and
        // skipped while walking 7.
        if (other == faces.end() || use.face <= face) continue;
        // The absolute value is needed because the faces aren't oriented yet: two coplanar
        // neighbours may still have opposite normals.
        if (separate_faces && std::abs(Dot(faces.at(face).normal, other->second.normal)) < kParallelNormalDot) {
          continue;
        }
        const EdgeRecord& edge = state.entities[loop_edge.edge].payload.Get<EdgeRecord>();
        const EntityId other_from = use.reversed ? edge.end : edge.start;
        shared_edges.insert(loop_edge.edge);
        // Neighbours facing one side run their edge in opposite directions. If both start it at
        // the same vertex, they run it the same way.
        pairs.push_back({face, use.face, other_from == loop_edge.from});
        groups.Join(face, use.face);
      }
    }
  }

  std::map<EntityId, int32_t> group_of_root;
  std::vector<std::vector<EntityId>> members;
  for (const EntityId face : face_order) {
    // The current count is the number of the next group, so groups are numbered from 0 in the
    // order of their first face.
    const auto [entry, added] = group_of_root.try_emplace(groups.Root(face), group_count);
    if (added) {
      ++group_count;
      members.emplace_back();
    }
    faces.at(face).group = entry->second;
    members[static_cast<size_t>(entry->second)].push_back(face);
  }

  std::map<EntityId, std::vector<std::pair<EntityId, bool>>> neighbours;
  for (const FacePair& pair : pairs) {
    neighbours[pair.first].emplace_back(pair.second, pair.same_direction);
    neighbours[pair.second].emplace_back(pair.first, pair.same_direction);
  }
  for (const std::vector<EntityId>& group : members) {
    const bool has_reference = reference_face && std::ranges::find(group, *reference_face) != group.end();
    const EntityId seed = has_reference ? *reference_face : group.front();
    // Whether each face is turned relative to the seed.
    std::map<EntityId, bool> flips{{seed, false}};
    std::vector<EntityId> stack{seed};
    while (!stack.empty()) {
      const EntityId current = stack.back();
      stack.pop_back();
      for (const auto& [neighbour, same_direction] : neighbours[current]) {
        // A face turns over when exactly one of two things holds: its neighbour is turned, or both
        // run the edge the same way. Beside a turned face with the same direction it stays as it
        // is.
        const bool wanted = flips.at(current) != same_direction;
        const auto [entry, added] = flips.try_emplace(neighbour, wanted);
        if (added) {
          stack.push_back(neighbour);
        } else if (entry->second != wanted) {
          // Two paths to one face disagree, as on a Möbius strip, so no choice of sides fits.
          return std::unexpected(ModelError::Geometry("Extrude can't orient the selected faces to one side."));
        }
      }
    }
    const auto flipped = std::ranges::count_if(group, [&](EntityId face) { return flips.at(face); });
    // Without a reference the majority keeps its side: with 2 of 3 faces flipped relative to the
    // seed, 4 > 3 holds and the seed turns instead. With 2 of 4 the seed's side wins.
    const bool keep = !has_reference && 2 * static_cast<size_t>(flipped) > group.size();
    for (const EntityId face : group) {
      if (flips.at(face) == keep) continue;
      // The stored loops stay untouched; `OrientedLoops` turns them on request. The set and the
      // negated normal must change together, or the boundary would run against the normal.
      reversed_faces.insert(face);
      faces.at(face).normal = -faces.at(face).normal;
    }
  }
  return {};
}

}  // namespace model::detail::extrusion
