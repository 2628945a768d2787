// Closed and open solids made with the model builder, whose faces share vertices and edges by position.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "model/ModelBuilder.h"

namespace model::test {

// Adds faces to one context; a corner at a position met before reuses its vertex, and a side between two such
// vertices reuses its edge, run backwards by the second face that uses it.
class SolidShapes {
 public:
  using P3 = cgmath::Point3<double>;

  SolidShapes(ModelBuilder& builder, Entities context) : builder_(builder), context_(std::move(context)) {}

  // One face per loop list, the outer loop first; each loop turns counter-clockwise seen from its front.
  Face AddFace(const std::vector<std::vector<P3>>& loops, bool hidden = false) {
    std::vector<Loop> made;
    for (const std::vector<P3>& points : loops) {
      std::vector<EdgeUse> uses;
      for (size_t i = 0; i < points.size(); ++i) {
        const Vertex from = VertexAt(points[i]);
        const Vertex to = VertexAt(points[(i + 1) % points.size()]);
        // Copied out at once: minmax refers to the ids it was given.
        const std::pair<EntityId, EntityId> key = std::minmax(from.GetId(), to.GetId());
        auto found = edges_.find(key);
        if (found == edges_.end()) {
          const Edge edge = builder_.AddEdge(context_, from, to, std::nullopt, false, false, false);
          found = edges_.emplace(key, std::pair(edge, from.GetId())).first;
        }
        const auto& [edge, start] = found->second;
        uses.push_back(builder_.AddEdgeUse(context_, edge, start != from.GetId()));
      }
      made.push_back(builder_.AddLoop(context_, uses));
    }
    return builder_.AddFace(context_, made, std::nullopt, hidden, std::nullopt);
  }

  // The six faces of the box between two corners, outward: bottom, top, front (low y), back, left (low x), right.
  // `skipped` leaves out the face of that index, which opens the box.
  std::vector<Face> AddBox(const P3& low, const P3& high, std::optional<int> skipped = std::nullopt) {
    auto corner = [&](int k) -> P3 {
      return {(k & 1) ? high.x : low.x, (k & 2) ? high.y : low.y, (k & 4) ? high.z : low.z};
    };
    constexpr std::array<std::array<int, 4>, 6> kSides = {
        {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}}};
    std::vector<Face> faces;
    for (int side = 0; side < 6; ++side) {
      if (skipped == side) continue;
      std::vector<P3> loop;
      for (const int k : kSides[side]) loop.push_back(corner(k));
      faces.push_back(AddFace({loop}));
    }
    return faces;
  }

 private:
  Vertex VertexAt(const P3& p) {
    const auto key = std::tuple(p.x, p.y, p.z);
    auto found = vertices_.find(key);
    if (found == vertices_.end()) found = vertices_.emplace(key, builder_.AddVertex(context_, p)).first;
    return found->second;
  }

  ModelBuilder& builder_;
  Entities context_;
  std::map<std::tuple<double, double, double>, Vertex> vertices_;
  std::map<std::pair<EntityId, EntityId>, std::pair<Edge, EntityId>> edges_;  // with its start vertex
};

}  // namespace model::test
