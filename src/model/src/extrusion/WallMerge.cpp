// Flat side walls that share edges, lie in one plane facing one way and carry the same attributes become one face,
// as long as their union is bounded by one simple cycle.
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "extrusion/detail/ExtrudeFacesPlanner.h"
#include "extrusion/detail/UnionFind.h"

namespace model::detail::extrusion {

namespace {

using DirectedEdge = std::pair<VertexKey, VertexKey>;

template <typename Visit>
void ForEachOuterEdge(const NewFace& face, Visit visit) {
  const KeyLoop& outer = face.loops.front();
  for (size_t j = 0; j < outer.size(); ++j) visit(DirectedEdge{outer[j], outer[(j + 1) % outer.size()]});
}

// The one cycle that runs every boundary edge of the walls (edges whose reverse none of them runs); nothing when a
// key starts two boundary edges or the boundary falls into several cycles, as around a ring.
std::optional<KeyLoop> UnionBoundary(const std::set<DirectedEdge>& edges) {
  std::map<VertexKey, VertexKey> next;
  for (const auto& [a, b] : edges) {
    if (edges.contains({b, a})) continue;
    if (!next.try_emplace(a, b).second) return std::nullopt;
  }
  if (next.empty()) return std::nullopt;
  KeyLoop cycle{next.begin()->first};
  while (cycle.size() <= next.size()) {
    const auto found = next.find(cycle.back());
    if (found == next.end() || found->second == cycle.front()) break;
    cycle.push_back(found->second);
  }
  if (cycle.size() != next.size()) return std::nullopt;
  return cycle;
}

}  // namespace

void ExtrudeFacesPlanner::MergeWalls() {
  std::map<DirectedEdge, size_t> owners;
  std::map<size_t, Plane> frames;
  for (const size_t wall : planar_walls) {
    ForEachOuterEdge(new_faces[wall], [&](const DirectedEdge& edge) { owners[edge] = wall; });
  }
  for (const size_t wall : planar_walls) {
    if (!frames.contains(wall)) frames.emplace(wall, MakePolygonFrame(LoopPositions(new_faces[wall].loops)));
  }

  UnionFind<size_t> sets;
  for (const auto& [edge, wall] : owners) {
    const auto reverse = owners.find({edge.second, edge.first});
    if (reverse == owners.end() || reverse->second == wall) continue;
    const size_t other = reverse->second;
    const Plane& frame = frames.at(wall);
    const Plane& other_frame = frames.at(other);
    if (new_faces[wall].record == new_faces[other].record &&
        Dot(frame.normal, other_frame.normal) >= kParallelNormalDot && frame.Contains(other_frame.origin)) {
      sets.Join(wall, other);
    }
  }

  std::map<size_t, std::vector<size_t>> members;
  for (const size_t wall : planar_walls) members[sets.Root(wall)].push_back(wall);
  std::set<size_t> absorbed;
  for (const auto& [root, walls] : members) {
    if (walls.size() < 2) continue;
    std::set<DirectedEdge> edges;
    for (const size_t wall : walls) {
      ForEachOuterEdge(new_faces[wall], [&](const DirectedEdge& edge) { edges.insert(edge); });
    }
    std::optional<KeyLoop> boundary = UnionBoundary(edges);
    if (!boundary) continue;
    new_faces[root].loops.front() = std::move(*boundary);
    for (const size_t wall : walls) {
      if (wall != root) absorbed.insert(wall);
    }
  }

  std::vector<NewFace> kept;
  std::set<size_t> kept_excluded;
  for (size_t i = 0; i < new_faces.size(); ++i) {
    if (absorbed.contains(i)) continue;
    if (preview_excluded.contains(i)) kept_excluded.insert(kept.size());
    kept.push_back(std::move(new_faces[i]));
  }
  new_faces = std::move(kept);
  preview_excluded = std::move(kept_excluded);
  planar_walls.clear();
}

}  // namespace model::detail::extrusion
