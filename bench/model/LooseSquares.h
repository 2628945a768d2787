// Unit squares that share nothing: each a face with four edges of its own, two units from the next, in rows.
#pragma once

#include <cstdlib>
#include <vector>

#include "model/Edge.h"
#include "model/EdgeUse.h"
#include "model/Loop.h"
#include "model/Model.h"
#include "model/ModelBuilder.h"
#include "model/Vertex.h"

namespace model::bench {

// Makes each square's corners, edges, edge uses, loop and face in that order, since each step
// needs what the one before returned, and aborts if the build fails. `per_row` must not be zero,
// as it divides the square's number.
inline Model BuildLooseSquares(int count, int per_row) {
  const auto squares = static_cast<uint64_t>(count);
  ModelBuilder builder(
      4, 0, 0, 0,
      ContextCapacity{
          .vertices = 4 * squares, .edges = 4 * squares, .edge_uses = 4 * squares, .loops = squares, .faces = squares});
  const Entities root = builder.RootEntities();
  for (int square = 0; square < count; ++square) {
    // Remainder and integer quotient give column and row: with 3 per row, square 4 starts at (2,
    // 2).
    const double x = 2.0 * (square % per_row);
    const double y = 2.0 * (square / per_row);
    const Vertex corners[] = {builder.AddVertex(root, {x, y, 0}), builder.AddVertex(root, {x + 1, y, 0}),
                              builder.AddVertex(root, {x + 1, y + 1, 0}), builder.AddVertex(root, {x, y + 1, 0})};
    std::vector<EdgeUse> uses;
    for (int side = 0; side < 4; ++side) {
      // The modulo closes the outline: side 3 runs from corner 3 back to corner 0.
      const Edge edge =
          builder.AddEdge(root, corners[side], corners[(side + 1) % 4], std::nullopt, false, false, false);
      // Each edge already runs the way the loop goes, so no use is reversed.
      uses.push_back(builder.AddEdgeUse(root, edge, false));
    }
    const Loop loop = builder.AddLoop(root, uses);
    builder.AddFace(root, std::span(&loop, 1), std::nullopt, false, std::nullopt);
  }
  auto built = builder.Build();
  if (!built) std::abort();
  return std::move(*built);
}

}  // namespace model::bench
