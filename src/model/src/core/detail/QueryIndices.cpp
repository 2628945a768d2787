// What every query index shares: a changed record noted for the indices it touches, a context's indices invalidated,
// and the room of sub-indices outgrown by their lists given back.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/detail/DerivedData.h"
#include "core/detail/ModelState.h"

namespace model::detail {
namespace {

// Whether a sub-index that indexes `held` ids and would be built from `listed` ids is to give back its room: it is to
// be built again, and from lists holding less than a quarter of what it indexes.
bool GivesBackRoom(bool valid, size_t pending, size_t listed, size_t held) {
  return (!valid || BuildBeatsNotes(pending, listed)) && listed < held / 4;
}

}  // namespace

void ModelState::InvalidateContext(uint64_t context) {
  ContextIndex& index = IndexOf(context);
  InvalidateFaceIndex(context);
  ++index.stamp;
  index.edges_valid = false;
  index.edges_pending.clear();
  index.edge_uses_valid = false;
  index.edge_uses_pending.clear();
  index.grid_valid = false;
  index.grid_pending.clear();
}

void ModelState::DropOutweighedIndices() {
  std::vector<ContextIndex>& per_context = query_indices.per_context;
  for (size_t context = 0; context < per_context.size() && context < contexts.size(); ++context) {
    ContextIndex& index = per_context[context];
    const ContextContents& contents = contexts[context];
    if (GivesBackRoom(index.edges_valid, index.edges_pending.size(), contents.edges.size(), index.edge_ends.Size())) {
      index.edges_valid = false;
      index.edges_pending = std::vector<EntityId>();
      index.edge_ends = {};
      index.edges_by_vertex = {};
      index.edges_by_vertex_pair = {};
      index.edge_pool = {};
      index.edge_pair_pool = {};
    }
    if (GivesBackRoom(index.edge_uses_valid, index.edge_uses_pending.size(), contents.edge_uses.size(),
                      index.edge_of_edge_use.Size())) {
      index.edge_uses_valid = false;
      index.edge_uses_pending = std::vector<EntityId>();
      index.edge_of_edge_use = {};
      index.edge_uses_by_edge = {};
      index.edge_use_pool = {};
    }
    if (GivesBackRoom(index.grid_valid, index.grid_pending.size(), contents.vertices.size() + contents.edges.size(),
                      index.grid.item_cells.Size())) {
      index.grid_valid = false;
      index.grid_pending = std::vector<EntityId>();
      index.grid = {};
      index.grid_fit = {};
      index.edge_tree_valid = false;
      index.edge_tree = {};
      index.plane_memo.Clear();
    }
  }
}

void ModelState::NoteRecordChange(EntityId id, EntityType type) {
  if (IsContainerType(type)) {
    ++query_indices.instances_generation;
    NoteInstanceChange(id);
    if (const std::optional<uint64_t> owner = FindOwnerContext(id)) {
      NoteDerivedChange(*this, *owner, MemberListOfType(type), id);
    }
    return;
  }
  // A changed record touches the indices of its owner's list exactly as entering or leaving that list does.
  if (const std::optional<uint64_t> owner = FindOwnerContext(id)) NoteMembership(*owner, MemberListOfType(type), id);
}

}  // namespace model::detail
