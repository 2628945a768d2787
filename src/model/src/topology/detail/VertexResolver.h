// The vertices of published segment ends: an existing vertex within the tolerance wins, otherwise one new vertex
// per place.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "core/detail/EntityRecord.h"
#include "foundation/geometry/BoxTree.h"

namespace model::detail {

class ModelState;
class MutationWriter;

class VertexResolver {
 public:
  // Finds the context's vertices near `points`, the points to be resolved, before anything is added: the vertices
  // a publication adds may crowd the context's grid far more densely than the cells it was laid out with.
  VertexResolver(MutationWriter& writer, ModelState& state, uint64_t context, double tolerance,
                 std::span<const Point3> points);

  // The smallest id among the context's live vertices within the tolerance of `point`, those this resolver made
  // included; without one, a new vertex at `point` in the context.
  [[nodiscard]] EntityId Resolve(const Point3& point);

 private:
  using Cell = std::array<int64_t, 3>;
  struct CellHash {
    size_t operator()(const Cell& cell) const;
  };

  Cell CellOf(const Point3& point) const;

  MutationWriter& writer_;
  ModelState& state_;
  uint64_t context_;
  double tolerance_;
  std::vector<EntityId> existing_;   // ascending, the vertices near the points before any was added
  geometry::BoxTree existing_tree_;  // over their positions, in the same order
  // The vertices this resolver made, by the cell twice the tolerance wide that holds them, in the order made.
  std::unordered_map<Cell, std::vector<EntityId>, CellHash> made_;
};

}  // namespace model::detail
