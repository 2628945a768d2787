// The lazily maintained lookup indices of a model: per context edges by vertex, edge uses by edge and a spatial
// grid, and model-wide the instances of each definition.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/detail/DynamicBoxTree.h"
#include "core/detail/EntityRecord.h"
#include "core/detail/FlatMap.h"
#include "core/detail/GridFit.h"
#include "core/detail/IdPool.h"
#include "core/detail/PlaneEdgeMemo.h"
#include "core/detail/SpatialGrid.h"
#include "model/IdHash.h"

namespace model::detail {

class ModelState;

// The box of an edge's two end positions, as the grid registers it; nothing when an end is not a vertex record.
std::optional<cgmath::BBox3<double>> EdgeBounds(const ModelState& state, const EdgeRecord& edge);

using VertexPair = std::pair<EntityId, EntityId>;

// Whether a whole build that walks `walked` ids costs less than applying `notes` pending notes one by one. Noting
// stops at a sub-index's own size; a query also weighs the notes against the list it would build from, which a
// rollback leaves far shorter than the sub-index.
inline bool BuildBeatsNotes(size_t notes, size_t walked) {
  constexpr size_t kPendingSlack = 64;
  return notes > walked + kPendingSlack;
}

// Keys are (smaller id, larger id).
struct IdPairHash {
  size_t operator()(const VertexPair& pair) const noexcept {
    return Fnv1a64(pair.first.GetValue()) * kGoldenRatio64 ^ Fnv1a64(pair.second.GetValue());
  }
};

// Each sub-index is either not valid (notes are ignored; the next query rebuilds it from the member lists) or
// valid (notes collect in its pending list; the next query applies them). The maps are flat hash tables; their
// id sequences keep up to two ids inline and longer ones in the pool of their sub-index.
struct ContextIndex {
  uint64_t stamp = 1;  // raised by every change noted for the context

  bool edges_valid = false;
  std::vector<EntityId> edges_pending;
  FlatMap<EntityId, VertexPair> edge_ends;  // the (start, end) each edge was indexed under
  FlatMap<EntityId, IdSequence> edges_by_vertex;
  FlatMap<VertexPair, IdSequence, IdPairHash> edges_by_vertex_pair;
  IdPool edge_pool;       // the sequences of edges_by_vertex
  IdPool edge_pair_pool;  // those of edges_by_vertex_pair, apart so that a whole build fills the two maps side by side

  bool edge_uses_valid = false;
  std::vector<EntityId> edge_uses_pending;
  FlatMap<EntityId, EntityId> edge_of_edge_use;
  FlatMap<EntityId, IdSequence> edge_uses_by_edge;
  IdPool edge_use_pool;

  bool grid_valid = false;
  std::vector<EntityId> grid_pending;  // vertices and edges
  SpatialGrid grid;
  GridFit grid_fit;

  // The live edges' boxes for the plane query, built by its first call and then kept up to date with the grid's
  // changes: a plane crosses every column of the grid, while a tree reaches only the nodes near the plane.
  bool edge_tree_valid = false;
  DynamicBoxTree edge_tree;
  // Kept along with the edge tree, and cleared whenever it is built again.
  PlaneEdgeMemo plane_memo;
};

struct QueryIndices {
  std::vector<ContextIndex> per_context;  // grown on demand
  uint64_t instances_generation = 1;      // raised when an instance or group record is created or changed
  // The instance index is stale only when not valid, and then the next query builds it whole; once valid, each
  // query first applies the containers noted since, which must then be every one that came, went or changed:
  // containers are written one record at a time, which notes them, and the bulk writers refuse them.
  bool instances_valid = false;
  std::vector<EntityId> instances_pending;
  FlatMap<EntityId, EntityId> definition_of_instance;  // the definition each container was indexed under
  FlatMap<EntityId, IdSequence> instances_by_definition;
  IdPool instance_pool;
};

}  // namespace model::detail
