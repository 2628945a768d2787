// A planar grid of unit squares, the model on which local edits are measured: each square is a face bounded by
// the four edges it shares with its neighbours.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "model/EdgeInsertionResult.h"
#include "model/Entities.h"
#include "model/FaceFill.h"
#include "model/Model.h"
#include "model/ModelBuilder.h"
#include "model/ModelChangeSet.h"
#include "model/ModelOperation.h"

namespace model::bench {

// What a grid of `columns` by `rows` squares holds, for reserving its context.
inline ContextCapacity PlanarGridCapacity(int columns, int rows) {
  const auto vertex_count = static_cast<uint64_t>(columns + 1) * static_cast<uint64_t>(rows + 1);
  const auto face_count = static_cast<uint64_t>(columns) * static_cast<uint64_t>(rows);
  const auto edge_count = static_cast<uint64_t>(columns) * (rows + 1) + static_cast<uint64_t>(rows) * (columns + 1);
  return ContextCapacity{.vertices = vertex_count,
                         .edges = edge_count,
                         .edge_uses = 4 * face_count,
                         .loops = face_count,
                         .faces = face_count};
}

// Adds the grid's squares to `context`, from the origin along +x and +y.
inline void AddPlanarGrid(ModelBuilder& builder, const Entities& context, int columns, int rows) {
  const uint64_t vertex_count = PlanarGridCapacity(columns, rows).vertices;
  std::vector<Vertex> vertices;
  vertices.reserve(vertex_count);
  for (int y = 0; y <= rows; ++y) {
    for (int x = 0; x <= columns; ++x) vertices.push_back(builder.AddVertex(context, {double(x), double(y), 0}));
  }
  auto vertex = [&](int x, int y) { return vertices[static_cast<size_t>(y * (columns + 1) + x)]; };
  std::vector<Edge> horizontal;  // from (x, y) to (x + 1, y)
  std::vector<Edge> vertical;    // from (x, y) to (x, y + 1)
  for (int y = 0; y <= rows; ++y) {
    for (int x = 0; x < columns; ++x) {
      horizontal.push_back(builder.AddEdge(context, vertex(x, y), vertex(x + 1, y), std::nullopt, false, false, false));
    }
  }
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x <= columns; ++x) {
      vertical.push_back(builder.AddEdge(context, vertex(x, y), vertex(x, y + 1), std::nullopt, false, false, false));
    }
  }
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < columns; ++x) {
      // Counter-clockwise seen from +z: bottom, right, top backwards, left backwards.
      const EdgeUse uses[] = {
          builder.AddEdgeUse(context, horizontal[static_cast<size_t>(y * columns + x)], false),
          builder.AddEdgeUse(context, vertical[static_cast<size_t>(y * (columns + 1) + x + 1)], false),
          builder.AddEdgeUse(context, horizontal[static_cast<size_t>((y + 1) * columns + x)], true),
          builder.AddEdgeUse(context, vertical[static_cast<size_t>(y * (columns + 1) + x)], true),
      };
      const Loop loop = builder.AddLoop(context, uses);
      builder.AddFace(context, std::span(&loop, 1), std::nullopt, false, std::nullopt);
    }
  }
}

inline Model BuildPlanarGrid(int columns, int rows) {
  ModelBuilder builder(4, 0, 0, 0, PlanarGridCapacity(columns, rows));
  AddPlanarGrid(builder, builder.RootEntities(), columns, rows);
  auto built = builder.Build();
  if (!built) std::abort();
  return std::move(*built);
}

// `per_row` by `per_row` groups, each with a definition of its own holding a `squares` by `squares` grid, one square
// apart.
inline Model BuildGroupedPlanarGrids(int per_row, int squares) {
  ModelBuilder builder;
  for (int group = 0; group < per_row * per_row; ++group) {
    const ComponentDefinition definition =
        builder.AddComponentDefinition("grid " + std::to_string(group), PlanarGridCapacity(squares, squares));
    AddPlanarGrid(builder, definition.GetEntities(), squares, squares);
    const cgmath::Vector3<double> offset{double(group % per_row) * (squares + 1),
                                         double(group / per_row) * (squares + 1), 0};
    builder.AddGroup(builder.RootEntities(), "group", definition, cgmath::Affine3<double>::Translation(offset),
                     std::nullopt, false);
  }
  auto built = builder.Build();
  if (!built) std::abort();
  return std::move(*built);
}

// Splits square `square` of the `columns`-wide grid in `context` along its diagonal and commits.
inline ModelChangeSet SplitGridSquare(Model& model, const Entities& context, int columns, int square) {
  const double x = square % columns;
  const double y = (square / columns) % columns;
  auto operation = model.BeginOperation("Line");
  if (!operation) std::abort();
  if (!context.AddEdge(*operation, {x, y, 0}, {x + 1, y + 1, 0}, std::nullopt, FaceFill{})) std::abort();
  auto changes = operation->Commit();
  if (!changes) std::abort();
  return std::move(*changes);
}

}  // namespace model::bench
