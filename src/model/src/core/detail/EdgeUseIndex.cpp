// A context's edge-use index: the edge uses of each edge.
#include <span>
#include <vector>

#include "core/detail/IndexUpkeep.h"
#include "core/detail/ModelState.h"

namespace model::detail {
namespace {

// Brings the edge-use sub-index up to date: rebuilt whole from the member list when not valid, the pending ids
// applied otherwise. The edge sub-index has a whole build of its own.
template <typename Payload, typename Clear, typename Unindex, typename Index, typename Prefetch>
void UpdateSubIndex(const ModelState& state, const MemberIds& members, bool& valid, std::vector<EntityId>& pending,
                    Clear clear, Unindex unindex, Index index, Prefetch prefetch) {
  if (!valid || BuildBeatsNotes(pending.size(), members.size())) {
    clear();
    auto ahead = members.begin();
    // Steps one by one so that a short list stops at its end: with a look-ahead of 4 and 3
    // members, nothing is prefetched.
    for (size_t i = 0; i < kRecordLookAhead && ahead != members.end(); ++i) ++ahead;
    for (const EntityId id : members) {
      if (ahead != members.end()) {
        // The later member's record has to be read here already, because it names the edge whose
        // slot is prefetched.
        if (const auto* record = LivePayload<Payload>(state, *ahead)) prefetch(*ahead, *record);
        ++ahead;
      }
      if (const auto* record = LivePayload<Payload>(state, id)) index(id, *record);
    }
    valid = true;
    // Every live member was just indexed from its current record, so the noted changes are already
    // in.
    pending.clear();
    return;
  }
  ApplyPending<Payload>(state, members, pending, unindex, index, prefetch);
}

void UpdateEdgeUses(const ModelState& state, uint64_t context, ContextIndex& index) {
  const MemberIds& edge_uses = state.contexts[context].edge_uses;
  const auto clear = [&] {
    index.edge_of_edge_use.Clear(edge_uses.size());
    // Each use names one edge, so there are at most as many edge keys as uses: 6 uses of 3 edges
    // fill 3 of 6.
    index.edge_uses_by_edge.Clear(edge_uses.size());
    index.edge_use_pool.Clear();
    index.edge_of_edge_use.Reserve(edge_uses.size());
    index.edge_uses_by_edge.Reserve(edge_uses.size());
  };
  // The edge comes from the map, not the record, which may have changed since. It is read through
  // a pointer into edge_of_edge_use, so the entry is erased only after the bucket is dealt with.
  const auto unindex = [&](EntityId use) {
    const EntityId* edge = index.edge_of_edge_use.Find(use);
    if (edge == nullptr) return;
    RemoveFromBucket(index.edge_uses_by_edge, index.edge_use_pool, *edge, use);
    index.edge_of_edge_use.Erase(use);
  };
  const auto index_use = [&](EntityId use, const EdgeUseRecord& record) {
    // Overwrites the remembered edge, so a use that moved to another edge has to be unindexed
    // first or its id would stay in the old bucket.
    index.edge_of_edge_use[use] = record.edge;
    index.edge_uses_by_edge[record.edge].InsertSorted(index.edge_use_pool, use);
  };
  const auto prefetch = [&](EntityId use, const EdgeUseRecord& record) {
    PrefetchSlot(index.edge_of_edge_use, use);
    PrefetchSlot(index.edge_uses_by_edge, record.edge);
  };
  UpdateSubIndex<EdgeUseRecord>(state, edge_uses, index.edge_uses_valid, index.edge_uses_pending, clear, unindex,
                                index_use, prefetch);
}

}  // namespace

// The span owns no ids; it views the index's storage, so read it before a later update changes
// that storage.
std::span<const EntityId> ModelState::EdgeUsesAtEdge(uint64_t context, EntityId edge) {
  ContextIndex& index = QueriedIndex(*this, context);
  UpdateEdgeUses(*this, context, index);
  return ViewOf(index.edge_uses_by_edge, index.edge_use_pool, edge);
}

void ModelState::AppendEdgeUsesAtEdges(uint64_t context, std::span<const EntityId> edges, std::vector<EntityId>& out) {
  ContextIndex& index = QueriedIndex(*this, context);
  // When a pass is chosen, the uses are matched by their records' edge and the index stays as it
  // was, pending ids included.
  if (const MemberIds& uses = contexts[context].edge_uses;
      PassBeatsRebuild(index.edge_uses_valid, edges.size(), uses)) {
    AppendMatching<EdgeUseRecord>(
        *this, uses, edges, [](const EdgeUseRecord& use, const auto& has) { return has(use.edge); }, out);
    return;
  }
  UpdateEdgeUses(*this, context, index);
  AppendViews(index.edge_uses_by_edge, index.edge_use_pool, edges, out);
}

}  // namespace model::detail
