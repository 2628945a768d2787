// Faces written from point polygons, for the topology tests: each loop gets new vertices and new edges.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "EditTestSupport.h"
#include "derived/detail/PlanarPolygon.h"

namespace model::test {

using detail::PolygonSet;

// The edges of a closed chain of new vertices through `points`, each edge running from one point to the next.
inline std::vector<EntityId> WriteEdgeChain(MutationWriter& writer, const std::vector<Point3>& points,
                                            uint64_t context = 0) {
  std::vector<EntityId> vertices;
  for (const Point3& point : points) vertices.push_back(WriteVertex(writer, point, context));
  std::vector<EntityId> edges;
  for (size_t i = 0; i < vertices.size(); ++i) {
    edges.push_back(WriteEdge(writer, vertices[i], vertices[(i + 1) % vertices.size()], context));
  }
  return edges;
}

// A face whose loops (outer first) run along new edge chains in the points' order.
inline EntityId WritePolygonFace(MutationWriter& writer, const PolygonSet& loops, uint64_t context = 0,
                                 std::optional<EntityId> material = std::nullopt) {
  std::vector<detail::LoopEdges> made;
  for (const auto& points : loops) {
    detail::LoopEdges loop;
    loop.edges = WriteEdgeChain(writer, points, context);
    loop.reversed.assign(loop.edges.size(), false);
    made.push_back(std::move(loop));
  }
  return writer.CreateFace(context, made, material, false, std::nullopt, nullptr, std::nullopt);
}

// The axis-aligned square with its lower left corner at (x, y), counter-clockwise seen from +z.
inline std::vector<Point3> SquareLoop(double x, double y, double side, double z = 0.0) {
  return {{x, y, z}, {x + side, y, z}, {x + side, y + side, z}, {x, y + side, z}};
}

}  // namespace model::test
