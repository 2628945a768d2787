// A planar grid of unit squares in the root context, the model on which local edits are measured: each square is
// a face bounded by the four edges it shares with its neighbours.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "model/Model.h"
#include "model/ModelBuilder.h"

namespace model::bench {

inline Model BuildPlanarGrid(int columns, int rows) {
  const auto vertex_count = static_cast<uint64_t>(columns + 1) * static_cast<uint64_t>(rows + 1);
  const auto face_count = static_cast<uint64_t>(columns) * static_cast<uint64_t>(rows);
  const auto edge_count = static_cast<uint64_t>(columns) * (rows + 1) + static_cast<uint64_t>(rows) * (columns + 1);
  ModelBuilder builder(4, 0, 0, 0,
                       ContextCapacity{.vertices = vertex_count,
                                       .edges = edge_count,
                                       .edge_uses = 4 * face_count,
                                       .loops = face_count,
                                       .faces = face_count});
  const Entities root = builder.RootEntities();
  std::vector<Vertex> vertices;
  vertices.reserve(vertex_count);
  for (int y = 0; y <= rows; ++y) {
    for (int x = 0; x <= columns; ++x) vertices.push_back(builder.AddVertex(root, {double(x), double(y), 0}));
  }
  auto vertex = [&](int x, int y) { return vertices[static_cast<size_t>(y * (columns + 1) + x)]; };
  std::vector<Edge> horizontal;  // from (x, y) to (x + 1, y)
  std::vector<Edge> vertical;    // from (x, y) to (x, y + 1)
  for (int y = 0; y <= rows; ++y) {
    for (int x = 0; x < columns; ++x) {
      horizontal.push_back(builder.AddEdge(root, vertex(x, y), vertex(x + 1, y), std::nullopt, false, false, false));
    }
  }
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x <= columns; ++x) {
      vertical.push_back(builder.AddEdge(root, vertex(x, y), vertex(x, y + 1), std::nullopt, false, false, false));
    }
  }
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < columns; ++x) {
      // Counter-clockwise seen from +z: bottom, right, top backwards, left backwards.
      const EdgeUse uses[] = {
          builder.AddEdgeUse(root, horizontal[static_cast<size_t>(y * columns + x)], false),
          builder.AddEdgeUse(root, vertical[static_cast<size_t>(y * (columns + 1) + x + 1)], false),
          builder.AddEdgeUse(root, horizontal[static_cast<size_t>((y + 1) * columns + x)], true),
          builder.AddEdgeUse(root, vertical[static_cast<size_t>(y * (columns + 1) + x)], true),
      };
      const Loop loop = builder.AddLoop(root, uses);
      builder.AddFace(root, std::span(&loop, 1), std::nullopt, false, std::nullopt);
    }
  }
  auto built = builder.Build();
  if (!built) std::abort();
  return std::move(*built);
}

}  // namespace model::bench
