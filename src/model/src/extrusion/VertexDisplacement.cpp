// Where every vertex of the selected faces moves: per group, the displacement that offsets each adjacent selected
// face by the distance and keeps the vertex on the planes of steep unselected neighbours.
#include <cmath>
#include <map>
#include <vector>

#include "core/detail/ModelState.h"
#include "extrusion/detail/ExtrudeFacesPlanner.h"
#include "extrusion/detail/PlaneConstraints.h"

namespace model::detail::extrusion {

namespace {

using ConstraintMap = std::map<VertexKey, std::vector<PlaneConstraint>>;

// Normals at most this far from square to each other (60 to 120 degrees apart) make a steep neighbour.
constexpr double kSteepNeighbourDot = 0.5;

// A missing key means no constraints. Looking it up with find leaves the map unchanged, and the
// static empty list keeps the returned reference valid after the call.
const std::vector<PlaneConstraint>& ConstraintsOf(const ConstraintMap& map, const VertexKey& key) {
  static const std::vector<PlaneConstraint> kNone;
  const auto found = map.find(key);
  return found == map.end() ? kNone : found->second;
}

}  // namespace

// Works in two passes: the first gathers plane constraints per vertex and group from the loops of
// the selected faces, the second solves each vertex once all its faces have contributed. Solving
// earlier would miss planes from faces later in face_order.
std::expected<void, ModelError> ExtrudeFacesPlanner::SolveVertexPositions() {
  const auto position = [&](EntityId vertex) {
    return transform(state.entities[vertex].payload.Get<VertexRecord>().position);
  };
  ConstraintMap moved;
  ConstraintMap neighbours;
  for (const EntityId face : face_order) {
    const FaceInfo& info = faces.at(face);
    const Vector3& n = info.normal;
    for (const EdgeLoop& loop : OrientedLoops(info)) {
      for (const LoopEdge& loop_edge : loop) {
        const VertexKey from{loop_edge.from, info.group};
        // Runs before the shared-edge test, so a corner whose edges are all shared still gets its
        // face's offset. Recording only the start is enough because each corner starts an edge of
        // its closed loop.
        AppendDistinctPlane(moved[from], {n, distance});
        if (shared_edges.contains(loop_edge.edge)) continue;
        std::vector<EntityId> uses;
        std::optional<EntityId> neighbour;
        size_t others = 0;
        for (const EntityId use : state.EdgeUsesAtEdge(context, loop_edge.edge)) {
          uses.push_back(use);
          const EntityId use_face = state.entities[use].payload.Get<EdgeUseRecord>().face;
          if (use_face == face) continue;
          ++others;
          neighbour = use_face;
        }
        // Exactly one foreign use is required, which also guarantees that neighbour is set before
        // it is dereferenced.
        if (others != 1 || faces.contains(*neighbour)) continue;
        const Plane* frame = FaceFrame(*neighbour);
        if (frame == nullptr) continue;
        const Vector3& k = frame->normal;
        const double c = Dot(k, n);
        bool steep = std::abs(c) <= kSteepNeighbourDot;
        if (!steep) {
          // A shallow neighbour holds the vertex only when the move slides the edge into both faces.
          const Vector3 w = Cross(n, position(loop_edge.to) - position(loop_edge.from));
          // A slide along w keeps the edge in the offset plane. Nearly parallel planes, or an edge
          // of zero length, leave kw too small to divide by.
          const double kw = Dot(k, w);
          if (Length(w) * kPlanarTolerance >= std::abs(kw)) continue;
          // Solves k · (n * distance + w * slide) = 0. With n = (0,0,1), distance 1, k =
          // (0,0.6,-0.8) and w = (0,1,0), c is -0.8, kw is 0.6 and slide is 1.333; the edge moves
          // by (0,1.333,1), which stays in the neighbour's plane.
          const double slide = c * -distance / kw;
          if (slide <= 0) continue;
          const auto neighbour_use = std::ranges::find_if(
              uses, [&](EntityId use) { return state.entities[use].payload.Get<EdgeUseRecord>().face == *neighbour; });
          const EdgeUseRecord& use = state.entities[*neighbour_use].payload.Get<EdgeUseRecord>();
          const EdgeRecord& edge = state.entities[use.edge].payload.Get<EdgeRecord>();
          // The edge is taken in the direction the neighbour uses it, since that decides which
          // side of it u points to. In the example above, a neighbour running along -x gives u =
          // (0,0.8,0.6) and a product of 1.667, so the plane is kept.
          const Vector3 along =
              use.reversed ? position(edge.start) - position(edge.end) : position(edge.end) - position(edge.start);
          const Vector3 u = Cross(k, along);
          steep = Dot(n * distance + w * slide, u) > Length(u) * kPlanarTolerance;
        }
        if (!steep) continue;
        // Offset 0 lets the vertex slide within the neighbour's plane but not leave it. Both ends
        // need it, as the whole edge lies there.
        AppendDistinctPlane(neighbours[from], {k, 0.0});
        AppendDistinctPlane(neighbours[{loop_edge.to, info.group}], {k, 0.0});
      }
    }
  }

  const auto fold_back = [] {
    return std::unexpected(ModelError::Geometry("Extrude can't move faces that fold back onto each other."));
  };
  // Handles one vertex per round; this relies on VertexKey ordering by vertex first, so that its
  // groups are adjacent in the map.
  for (auto first = moved.begin(); first != moved.end();) {
    auto last = first;
    while (last != moved.end() && last->first.vertex == first->first.vertex) ++last;
    const Point3 p = position(first->first.vertex);
    if (separate_faces || std::next(first) == last) {
      for (auto key = first; key != last; ++key) {
        const std::optional<Vector3> x =
            SolveDisplacement(key->second, ConstraintsOf(neighbours, key->first), distance);
        if (!x) return fold_back();
        const Point3 moved_to = p + *x;
        vertex_positions[key->first] = moved_to;
        for (auto earlier = first; earlier != key; ++earlier) {
          // Skipping aliased keys makes every alias point straight at a key that has none itself,
          // so lookups never have to follow a chain.
          if (vertex_aliases.contains(earlier->first)) continue;
          if (Distance(vertex_positions.at(earlier->first), moved_to) <= kPlanarTolerance) {
            vertex_aliases[key->first] = earlier->first;
            break;
          }
        }
      }
    } else {
      // Groups meeting at this vertex must stay joined, so their planes are solved together for
      // one displacement, and later keys become aliases of the first.
      std::vector<PlaneConstraint> all_moved;
      std::vector<PlaneConstraint> all_neighbours;
      for (auto key = first; key != last; ++key) {
        for (const PlaneConstraint& c : key->second) AppendDistinctPlane(all_moved, c);
        for (const PlaneConstraint& c : ConstraintsOf(neighbours, key->first)) AppendDistinctPlane(all_neighbours, c);
      }
      const std::optional<Vector3> x = SolveDisplacement(all_moved, all_neighbours, distance);
      if (!x) return fold_back();
      for (auto key = first; key != last; ++key) {
        vertex_positions[key->first] = p + *x;
        if (key != first) vertex_aliases[key->first] = first->first;
      }
    }
    first = last;
  }
  return {};
}

}  // namespace model::detail::extrusion
