// Small shapes made with the model builder, shared by the tests of the builder, the handles and the validator, and a
// large one that triangulates slowly.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "model/ModelBuilder.h"

namespace model::test {

using P3 = cgmath::Point3<double>;
using V3 = cgmath::Vector3<double>;

// A chain of new edges between consecutive vertices of `path`, each with an edge use that runs along it, and the
// loop of those uses; `close` adds the edge from the last vertex back to the first.
inline Loop AddLoopThrough(ModelBuilder& builder, const Entities& context, const std::vector<Vertex>& path,
                           bool close = true) {
  std::vector<EdgeUse> uses;
  const size_t count = close ? path.size() : path.size() - 1;
  for (size_t i = 0; i < count; ++i) {
    const Edge edge = builder.AddEdge(context, path[i], path[(i + 1) % path.size()], std::nullopt, false, false, false);
    uses.push_back(builder.AddEdgeUse(context, edge, false));
  }
  return builder.AddLoop(context, uses);
}

// A closed chain of new edges through new vertices, with its edge uses and loop.
inline Loop AddPolygonLoop(ModelBuilder& builder, const Entities& context, const std::vector<P3>& points) {
  std::vector<Vertex> vertices;
  for (const P3& p : points) vertices.push_back(builder.AddVertex(context, p));
  return AddLoopThrough(builder, context, vertices);
}

// A face whose loops (outer first) are new polygons.
inline Face AddPolygonFace(ModelBuilder& builder, const Entities& context, const std::vector<std::vector<P3>>& loops,
                           std::optional<Material> material = std::nullopt,
                           std::optional<UvTransform> uv_transform = std::nullopt) {
  std::vector<Loop> made;
  for (const auto& points : loops) made.push_back(AddPolygonLoop(builder, context, points));
  return builder.AddFace(context, made, material, false, uv_transform);
}

inline std::vector<P3> Square(double x0, double y0, double side, double z = 0) {
  return {{x0, y0, z}, {x0 + side, y0, z}, {x0 + side, y0 + side, z}, {x0, y0 + side, z}};
}

// A closed box of side `side` with a corner at the origin: corner i sits at (bit 0, bit 1, bit 2) of i times the
// side, each face's corners run counter-clockwise seen from outside, and each edge is shared by its two faces.
inline void AddClosedBox(ModelBuilder& builder, const Entities& entities, double side) {
  std::vector<Vertex> corners;
  for (int i = 0; i < 8; ++i) {
    corners.push_back(builder.AddVertex(entities, {side * (i & 1), side * ((i >> 1) & 1), side * (i >> 2)}));
  }
  constexpr std::array<std::array<int, 4>, 6> kFaces{
      {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}}};
  std::map<std::pair<int, int>, Edge> edges;  // by (start, end) corner as first made
  for (const std::array<int, 4>& face : kFaces) {
    std::vector<EdgeUse> uses;
    for (size_t i = 0; i < face.size(); ++i) {
      const int from = face[i];
      const int to = face[(i + 1) % face.size()];
      if (const auto made = edges.find({to, from}); made != edges.end()) {
        uses.push_back(builder.AddEdgeUse(entities, made->second, true));
        continue;
      }
      const Edge edge = builder.AddEdge(entities, corners[static_cast<size_t>(from)], corners[static_cast<size_t>(to)],
                                        std::nullopt, false, false, false);
      edges.emplace(std::pair{from, to}, edge);
      uses.push_back(builder.AddEdgeUse(entities, edge, false));
    }
    const Loop loop = builder.AddLoop(entities, uses);
    builder.AddFace(entities, std::span(&loop, 1), std::nullopt, false, std::nullopt);
  }
}

// Teeth one unit wide and nine high, one apart, on a base one high: 4 * teeth points, whose triangulation takes long
// once the teeth are thousands.
inline std::vector<P3> Comb(int teeth) {
  std::vector<P3> points{{0, 0, 0}, {2.0 * teeth - 1, 0, 0}};
  for (int k = teeth - 1; k >= 0; --k) {
    points.insert(points.end(), {{2.0 * k + 1, 10, 0}, {2.0 * k, 10, 0}});
    if (k > 0) points.insert(points.end(), {{2.0 * k, 1, 0}, {2.0 * k - 1, 1, 0}});
  }
  return points;
}

}  // namespace model::test
