// Planned vertices that lie inside an edge rather than at its ends become shared vertices: the edge is cut there, and
// an unselected face that a moved copy touches inside one of its edges is rebuilt so that it can be cut too.
#include <algorithm>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

#include "core/detail/ModelState.h"
#include "extrusion/detail/ExtrudeFacesPlanner.h"

namespace model::detail::extrusion {

namespace {

// Cuts the edges of the planned faces wherever another planned vertex lies inside them. A first
// stage tests the moved copies against the nearby faces that stay, and each face touched inside an
// edge is replaced by a copy of itself in `new_faces`. The second stage then walks every loop,
// those copies included, and finds candidate vertices in a list sorted by x. Each piece is entered
// in `edge_origins` under the edge it came from, which `PlanEdge` later reads to give the piece
// that edge's attributes.
struct PlacedKey {
  Point3 position;
  VertexKey key;
};

// One cut of the edge being walked; `t` is the fraction of the way from the edge's start to its
// end.
struct Cut {
  double t = 0.0;
  VertexKey key;
};

// Where along the edge from a to b the point lies, when it lies inside it: off both ends and on the segment, each
// within kPlanarTolerance. An edge of no length contains nothing.
std::optional<double> InsideEdge(const Point3& point, const Point3& a, const Point3& b) {
  const Vector3 d = b - a;
  const double length_squared = Dot(d, d);
  if (length_squared <= 0) return std::nullopt;
  // The projection of the point as a fraction of the edge: for a = (0,0,0), b = (4,0,0) and point
  // (1,0,0) this is 4 / 16 = 0.25.
  const double t = Dot(point - a, d) / length_squared;
  if (t <= 0 || t >= 1) return std::nullopt;
  // A fraction strictly between 0 and 1 is not enough: on a long edge it can still be a point
  // practically at an end, and cutting there would leave a sliver.
  if (Distance(point, a) <= kPlanarTolerance || Distance(point, b) <= kPlanarTolerance) return std::nullopt;
  if (Distance(point, a + d * t) > kPlanarTolerance) return std::nullopt;
  return t;
}

}  // namespace

void ExtrudeFacesPlanner::SplitEdgesAtVertices() {
  const std::set<EntityId> removed = RemovedFaces();
  std::set<VertexKey> moved_keys;
  for (const NewFace& face : new_faces) {
    for (const KeyLoop& loop : face.loops) {
      for (const VertexKey& key : loop) {
        if (key.IsMoved()) moved_keys.insert(key);
      }
    }
  }

  // Touched faces are gathered first and rebuilt afterwards, so a face touched by several copies
  // is rebuilt once.
  std::set<EntityId> split_faces;
  for (const VertexKey& key : moved_keys) {
    const Point3 point = KeyPosition(key);
    for (const EntityId face : FacesNear(point)) {
      if (removed.contains(face) || split_faces.contains(face)) continue;
      for (const std::vector<EdgeUseRecord>& loop : FaceUses(face)) {
        const bool touched = std::ranges::any_of(loop, [&](const EdgeUseRecord& use) {
          const EdgeRecord& edge = state.entities[use.edge].payload.Get<EdgeRecord>();
          return InsideEdge(point, KeyPosition({edge.start, -1}), KeyPosition({edge.end, -1})).has_value();
        });
        if (touched) {
          split_faces.insert(face);
          break;
        }
      }
    }
  }
  for (const EntityId face : split_faces) {
    // The size is read before the push below, so it is the index the copy will get. The entry also
    // makes `RemovedFaces` report the old face, so that it is deleted when its copy is added.
    replaced_faces.emplace_back(new_faces.size(), face);
    NewFace copy{.loops = {}, .record = state.entities[face].payload.Get<FaceRecord>(), .reported = false};
    // These ids name the old face's loops; the copy's boundary is held as keys in `copy.loops`
    // instead.
    copy.record.loops.clear();
    for (const std::vector<EdgeUseRecord>& loop : FaceUses(face)) {
      KeyLoop& keys = copy.loops.emplace_back();
      for (const EdgeUseRecord& use : loop) {
        const EdgeRecord& edge = state.entities[use.edge].payload.Get<EdgeRecord>();
        keys.push_back({use.reversed ? edge.end : edge.start, -1});
      }
    }
    new_faces.push_back(std::move(copy));
  }

  // Gathered after the copies were added, so their corners can cut edges as well.
  std::set<VertexKey> distinct;
  for (const NewFace& face : new_faces) {
    for (const KeyLoop& loop : face.loops) distinct.insert(loop.begin(), loop.end());
  }
  std::vector<PlacedKey> by_x;
  by_x.reserve(distinct.size());
  for (const VertexKey& key : distinct) by_x.push_back({KeyPosition(key), key});
  std::ranges::sort(by_x, {}, [](const PlacedKey& placed) { return placed.position.x; });

  for (NewFace& face : new_faces) {
    for (KeyLoop& loop : face.loops) {
      KeyLoop cut_loop;
      cut_loop.reserve(loop.size());
      for (size_t j = 0; j < loop.size(); ++j) {
        const VertexKey& cur = loop[j];
        const VertexKey& next = loop[(j + 1) % loop.size()];
        cut_loop.push_back(cur);
        const Point3 a = KeyPosition(cur);
        const Point3 b = KeyPosition(next);
        const Vector3 d = b - a;
        if (Dot(d, d) <= 0) continue;
        // Widened because a vertex accepted as on the edge may lie up to the tolerance outside its
        // x range. An edge with constant x would otherwise have a window of no width.
        const double low = std::min(a.x, b.x) - kPlanarTolerance;
        const double high = std::max(a.x, b.x) + kPlanarTolerance;
        std::vector<Cut> cuts;
        for (auto placed = std::ranges::lower_bound(by_x, low, {}, [](const PlacedKey& p) { return p.position.x; });
             placed != by_x.end() && placed->position.x <= high; ++placed) {
          if (placed->key == cur || placed->key == next) continue;
          if (const std::optional<double> t = InsideEdge(placed->position, a, b)) cuts.push_back({*t, placed->key});
        }
        if (cuts.empty()) continue;
        // Candidates arrive by x, which need not be the direction the loop runs, so they are put
        // in order from `cur` to `next`.
        std::ranges::sort(cuts, {}, [](const Cut& c) { return std::tuple{c.t, c.key.vertex, c.key.group}; });
        const EdgeKey whole = MakeEdgeKey(cur, next);
        VertexKey piece_start = cur;
        for (const Cut& c : cuts) {
          cut_loop.push_back(c.key);
          // With cuts C at 0.25 and D at 0.75, edge A-B becomes A-C, C-D and D-B, each mapped to
          // A-B.
          edge_origins[MakeEdgeKey(piece_start, c.key)] = whole;
          piece_start = c.key;
        }
        edge_origins[MakeEdgeKey(piece_start, next)] = whole;
      }
      loop = std::move(cut_loop);
    }
  }
}

}  // namespace model::detail::extrusion
