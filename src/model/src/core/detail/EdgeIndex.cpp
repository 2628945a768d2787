// A context's edge index: the edges at each vertex and between each pair of vertices.
#include <algorithm>
#include <span>
#include <vector>

#include "core/detail/IndexUpkeep.h"
#include "core/detail/ModelState.h"
#include "foundation/parallel/ParallelFor.h"
#include "foundation/parallel/WorkerPool.h"

namespace model::detail {
namespace {

// Keeps three maps in step with a context's edges: the ends each edge was indexed under, the edges
// at each vertex and the edges of each unordered vertex pair. A query first calls UpdateEdges,
// which rebuilds all three or applies the pending ids, then reads the buckets. The bulk append may
// scan the edge records instead. Pair keys put the lower id first, so (7, 3) and (3, 7) both
// become {3, 7}.
VertexPair PairKey(EntityId a, EntityId b) {
  return a < b ? VertexPair{a, b} : VertexPair{b, a};
}

// An edge already indexed under other ends has to pass through UnindexEdge first: edge_ends is
// overwritten here, and its old buckets could then no longer be found.
void IndexEdge(ContextIndex& index, EntityId edge, const EdgeRecord& record) {
  const EntityId s = record.start;
  const EntityId t = record.end;
  index.edge_ends[edge] = {s, t};
  index.edges_by_vertex[s].InsertSorted(index.edge_pool, edge);
  // An edge that starts and ends at one vertex enters that vertex's bucket once.
  if (t != s) index.edges_by_vertex[t].InsertSorted(index.edge_pool, edge);
  index.edges_by_vertex_pair[PairKey(s, t)].InsertSorted(index.edge_pair_pool, edge);
}

// Works from the remembered ends, not the record, which may by now name other vertices or be gone.
// An edge that was never indexed is left alone.
void UnindexEdge(ContextIndex& index, EntityId edge) {
  const VertexPair* ends = index.edge_ends.Find(edge);
  if (ends == nullptr) return;
  const auto [s, t] = *ends;
  RemoveFromBucket(index.edges_by_vertex, index.edge_pool, s, edge);
  RemoveFromBucket(index.edges_by_vertex, index.edge_pool, t, edge);
  RemoveFromBucket(index.edges_by_vertex_pair, index.edge_pair_pool, PairKey(s, t), edge);
  index.edge_ends.Erase(edge);
}

// Builds the edge sub-index whole from the live members, as indexing them one by one in ascending order would.
// The three maps share nothing, so for a large list each is filled on a thread of its own.
void BuildEdgeIndex(const ModelState& state, const MemberIds& edges, ContextIndex& index) {
  struct Ends {
    EntityId edge;
    EntityId start;
    EntityId end;
  };
  // The ends are copied out once, so the three fills need not read the records again. Members
  // without a live edge record drop out here.
  std::vector<Ends> ends;
  ends.reserve(edges.size());
  for (const EntityId edge : edges) {
    if (const auto* record = LivePayload<EdgeRecord>(state, edge)) ends.push_back({edge, record->start, record->end});
  }
  // Calls `fill` with each edge's ends, asking `prefetch` for the slots of a later edge first.
  const auto for_each_edge = [&](const auto& prefetch, const auto& fill) {
    for (size_t n = 0; n < ends.size(); ++n) {
      // With a look-ahead of 4 and 10 edges, edges 4 to 9 are prefetched while 0 to 5 are filled.
      if (n + kRecordLookAhead < ends.size()) prefetch(ends[n + kRecordLookAhead]);
      fill(ends[n]);
    }
  };
  // Maps 1 and 2 insert into separate pools; sharing one would make them unfit to run at the same
  // time.
  const auto fill_map = [&](size_t map) {
    if (map == 0) {
      for_each_edge([&](const Ends& e) { PrefetchSlot(index.edge_ends, e.edge); },
                    [&](const Ends& e) {
                      index.edge_ends[e.edge] = {e.start, e.end};
                    });
    } else if (map == 1) {
      for_each_edge(
          [&](const Ends& e) {
            PrefetchSlot(index.edges_by_vertex, e.start);
            PrefetchSlot(index.edges_by_vertex, e.end);
          },
          [&](const Ends& e) {
            index.edges_by_vertex[e.start].InsertSorted(index.edge_pool, e.edge);
            if (e.end != e.start) index.edges_by_vertex[e.end].InsertSorted(index.edge_pool, e.edge);
          });
    } else {
      for_each_edge([&](const Ends& e) { PrefetchSlot(index.edges_by_vertex_pair, PairKey(e.start, e.end)); },
                    [&](const Ends& e) {
                      index.edges_by_vertex_pair[PairKey(e.start, e.end)].InsertSorted(index.edge_pair_pool, e.edge);
                    });
    }
  };
  // Has to match the branches of fill_map: the last one takes every number above 1, so a count of
  // 4 would fill the pair map twice.
  constexpr size_t kMaps = 3;
  if (ends.size() < parallel::SplitsFrom()) {
    for (size_t map = 0; map < kMaps; ++map) fill_map(map);
  } else {
    parallel::WorkerPool::Shared().Run(kMaps, fill_map);
  }
}

}  // namespace

void UpdateEdges(const ModelState& state, uint64_t context, ContextIndex& index) {
  const MemberIds& edges = state.contexts[context].edges;
  if (!index.edges_valid || BuildBeatsNotes(index.edges_pending.size(), edges.size())) {
    // Edges end at the context's vertices: room for more keys than those would be touched and never used.
    const size_t vertex_keys = std::min(edges.size() * 2, state.contexts[context].vertices.size());
    index.edge_ends.Clear(edges.size());
    // Twelve edges on 8 vertices give min(24, 8) = 8 keys; 3 edges among 100 vertices give min(6,
    // 100) = 6.
    index.edges_by_vertex.Clear(vertex_keys);
    index.edges_by_vertex_pair.Clear(edges.size());
    index.edge_pool.Clear();
    index.edge_pair_pool.Clear();
    index.edge_ends.Reserve(edges.size());
    index.edges_by_vertex.Reserve(vertex_keys);
    index.edges_by_vertex_pair.Reserve(edges.size());
    BuildEdgeIndex(state, edges, index);
    index.edges_valid = true;
    // The build read the members' current records, so the pending ids have nothing left to add.
    index.edges_pending.clear();
    return;
  }
  ApplyPending<EdgeRecord>(
      state, edges, index.edges_pending, [&](EntityId edge) { UnindexEdge(index, edge); },
      [&](EntityId edge, const EdgeRecord& record) { IndexEdge(index, edge, record); },
      [&](EntityId edge, const EdgeRecord& record) {
        PrefetchSlot(index.edge_ends, edge);
        PrefetchSlot(index.edges_by_vertex, record.start);
        PrefetchSlot(index.edges_by_vertex, record.end);
        PrefetchSlot(index.edges_by_vertex_pair, PairKey(record.start, record.end));
      });
}

std::span<const EntityId> ModelState::EdgesAtVertex(uint64_t context, EntityId vertex) {
  ContextIndex& index = QueriedIndex(*this, context);
  UpdateEdges(*this, context, index);
  return ViewOf(index.edges_by_vertex, index.edge_pool, vertex);
}

// The order of a and b does not matter; the same vertex given twice finds the edges that start and
// end there.
std::span<const EntityId> ModelState::EdgesBetween(uint64_t context, EntityId a, EntityId b) {
  ContextIndex& index = QueriedIndex(*this, context);
  UpdateEdges(*this, context, index);
  return ViewOf(index.edges_by_vertex_pair, index.edge_pair_pool, PairKey(a, b));
}

void ModelState::AppendEdgesAtVertices(uint64_t context, std::span<const EntityId> vertices,
                                       std::vector<EntityId>& out) {
  ContextIndex& index = QueriedIndex(*this, context);
  // A pass reads the edge records themselves, so it needs no valid index and leaves the pending
  // ids for a later query.
  if (const MemberIds& edges = contexts[context].edges; PassBeatsRebuild(index.edges_valid, vertices.size(), edges)) {
    AppendMatching<EdgeRecord>(
        *this, edges, vertices,
        [](const EdgeRecord& edge, const auto& has) { return has(edge.start) || has(edge.end); }, out);
    return;
  }
  UpdateEdges(*this, context, index);
  AppendViews(index.edges_by_vertex, index.edge_pool, vertices, out);
}

}  // namespace model::detail
