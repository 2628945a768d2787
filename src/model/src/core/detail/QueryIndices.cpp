// The per-context query indices: noting changes, bringing sub-indices up to date, and the queries.
#include <algorithm>
#include <bit>
#include <cmath>
#include <iterator>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/detail/Check.h"
#include "core/detail/DerivedData.h"
#include "core/detail/IdRangesInParallel.h"
#include "core/detail/MemoryRegions.h"
#include "core/detail/ModelState.h"
#include "foundation/parallel/MapPages.h"
#include "foundation/parallel/ParallelFor.h"
#include "foundation/parallel/StableSortByKey.h"
#include "foundation/parallel/WorkerPool.h"

namespace model::detail {
namespace {

void SortUnique(std::vector<EntityId>& ids) {
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

// The definition a live component instance or group places; nothing for every other record.
std::optional<EntityId> PlacedDefinition(const EntityRecord* record) {
  if (record == nullptr || !IsContainerType(record->type)) return std::nullopt;
  const auto* container = record->payload.GetIf<ContainerRecord>();
  if (container == nullptr) return std::nullopt;
  return container->definition;
}

// Up to this many changes a bucket takes them one by one; beyond, it is written once, merged in id order, so that
// a batch of notes costs what the buckets it touches hold rather than notes times bucket size.
constexpr size_t kOneByOneBucketChanges = 8;

// The ids of `bucket` without `left` and with `joined`, all three ascending.
void RewriteBucket(IdSequence& bucket, IdPool& pool, std::span<const EntityId> left, std::span<const EntityId> joined) {
  if (left.size() + joined.size() <= kOneByOneBucketChanges) {
    for (const EntityId id : left) bucket.EraseSorted(pool, id);
    for (const EntityId id : joined) bucket.InsertSorted(pool, id);
    return;
  }
  const std::span<const EntityId> held = bucket.View(pool);
  std::vector<EntityId> kept;
  kept.reserve(held.size());
  std::ranges::set_difference(held, left, std::back_inserter(kept));
  std::vector<EntityId> merged;
  merged.reserve(kept.size() + joined.size());
  std::ranges::merge(kept, joined, std::back_inserter(merged));
  bucket.Release(pool);
  bucket.Append(pool, merged);
}

// Applies the containers noted since the build: a note whose container still places what it was indexed under
// (a move, a paint) changes nothing; the others leave and join their definitions' buckets, each bucket once.
void ApplyInstanceNotes(const RecordStore& records, QueryIndices& indices) {
  std::vector<EntityId>& noted = indices.instances_pending;
  SortUnique(noted);
  // (definition, container) pairs, ascending by container as the notes are.
  std::vector<std::pair<EntityId, EntityId>> left;
  std::vector<std::pair<EntityId, EntityId>> joined;
  for (const EntityId id : noted) {
    const EntityId* indexed = indices.definition_of_instance.Find(id);
    const std::optional<EntityId> placed = PlacedDefinition(records.FindLive(id));
    if (indexed != nullptr && placed == *indexed) continue;
    if (indexed != nullptr) left.emplace_back(*indexed, id);
    if (placed) {
      joined.emplace_back(*placed, id);
      indices.definition_of_instance[id] = *placed;
    } else {
      indices.definition_of_instance.Erase(id);
    }
  }
  noted.clear();
  const auto by_definition = [](const std::pair<EntityId, EntityId>& change) { return change.first; };
  std::ranges::stable_sort(left, {}, by_definition);
  std::ranges::stable_sort(joined, {}, by_definition);
  std::vector<EntityId> leaving;
  std::vector<EntityId> joining;
  for (auto l = left.begin(), j = joined.begin(); l != left.end() || j != joined.end();) {
    const EntityId definition = l == left.end()     ? j->first
                                : j == joined.end() ? l->first
                                                    : std::min(l->first, j->first);
    leaving.clear();
    joining.clear();
    for (; l != left.end() && l->first == definition; ++l) leaving.push_back(l->second);
    for (; j != joined.end() && j->first == definition; ++j) joining.push_back(j->second);
    IdSequence& bucket = indices.instances_by_definition[definition];
    RewriteBucket(bucket, indices.instance_pool, leaving, joining);
    if (bucket.Empty()) indices.instances_by_definition.Erase(definition);
  }
}

// Removes `id` from the ascending sequence under `key`, erasing the key when its sequence becomes empty.
template <typename Map, typename Key>
void RemoveFromBucket(Map& map, IdPool& pool, const Key& key, EntityId id) {
  IdSequence* bucket = map.Find(key);
  if (bucket == nullptr) return;
  bucket->EraseSorted(pool, id);
  if (!bucket->Empty()) return;
  bucket->Release(pool);
  map.Erase(key);
}

template <typename Payload>
const Payload* LivePayload(const ModelState& state, EntityId id) {
  const EntityRecord* record = state.entities.FindLive(id);
  return record == nullptr ? nullptr : record->payload.GetIf<Payload>();
}

VertexPair PairKey(EntityId a, EntityId b) {
  return a < b ? VertexPair{a, b} : VertexPair{b, a};
}

std::optional<Point3> VertexPosition(const ModelState& state, EntityId vertex) {
  const EntityRecord* record = state.entities.Find(vertex);
  if (record == nullptr) return std::nullopt;
  const auto* payload = record->payload.GetIf<VertexRecord>();
  if (payload == nullptr) return std::nullopt;
  return payload->position;
}

void IndexEdge(ContextIndex& index, EntityId edge, const EdgeRecord& record) {
  const EntityId s = record.start;
  const EntityId t = record.end;
  index.edge_ends[edge] = {s, t};
  index.edges_by_vertex[s].InsertSorted(index.edge_pool, edge);
  if (t != s) index.edges_by_vertex[t].InsertSorted(index.edge_pool, edge);
  index.edges_by_vertex_pair[PairKey(s, t)].InsertSorted(index.edge_pair_pool, edge);
}

void UnindexEdge(ContextIndex& index, EntityId edge) {
  const VertexPair* ends = index.edge_ends.Find(edge);
  if (ends == nullptr) return;
  const auto [s, t] = *ends;
  RemoveFromBucket(index.edges_by_vertex, index.edge_pool, s, edge);
  RemoveFromBucket(index.edges_by_vertex, index.edge_pool, t, edge);
  RemoveFromBucket(index.edges_by_vertex_pair, index.edge_pair_pool, PairKey(s, t), edge);
  index.edge_ends.Erase(edge);
}

// Slots a batch will write are asked for this many ids ahead: far enough for them to arrive in time, near enough for
// them to stay in the cache.
constexpr size_t kRecordLookAhead = 8;

// Asks the memory for the slot of `key` in `map`.
template <typename Map, typename Key>
void PrefetchSlot(const Map& map, const Key& key) {
  map.Prefetch(Map::HashOf(key));
}

// Brings a valid sub-index up to date: each pending id, once and in ascending order, is taken out and indexed again
// when it is still a live member of the list. `prefetch` asks for the slots an id's update touches, a few ids before
// the update, so that the cache misses of a large batch overlap.
template <typename Payload, typename Unindex, typename Index, typename Prefetch>
void ApplyPending(const ModelState& state, const MemberIds& members, std::vector<EntityId>& pending, Unindex unindex,
                  Index index, Prefetch prefetch) {
  std::vector<EntityId> ids = std::move(pending);
  pending.clear();
  SortUnique(ids);
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i + kRecordLookAhead < ids.size()) {
      if (const auto* record = LivePayload<Payload>(state, ids[i + kRecordLookAhead]))
        prefetch(ids[i + kRecordLookAhead], *record);
    }
    const EntityId id = ids[i];
    unindex(id);
    const auto* record = LivePayload<Payload>(state, id);
    if (record != nullptr && members.Contains(id)) index(id, *record);
  }
}

// Builds the edge sub-index whole from the live members, as indexing them one by one in ascending order would.
// The three maps share nothing, so for a large list each is filled on a thread of its own.
void BuildEdgeIndex(const ModelState& state, const MemberIds& edges, ContextIndex& index) {
  struct Ends {
    EntityId edge;
    EntityId start;
    EntityId end;
  };
  std::vector<Ends> ends;
  ends.reserve(edges.size());
  for (const EntityId edge : edges) {
    if (const auto* record = LivePayload<EdgeRecord>(state, edge)) ends.push_back({edge, record->start, record->end});
  }
  // Calls `fill` with each edge's ends, asking `prefetch` for the slots of a later edge first.
  const auto for_each_edge = [&](const auto& prefetch, const auto& fill) {
    for (size_t n = 0; n < ends.size(); ++n) {
      if (n + kRecordLookAhead < ends.size()) prefetch(ends[n + kRecordLookAhead]);
      fill(ends[n]);
    }
  };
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
  constexpr size_t kMaps = 3;
  if (ends.size() < parallel::kMinItems) {
    for (size_t map = 0; map < kMaps; ++map) fill_map(map);
  } else {
    parallel::WorkerPool::Shared().Run(kMaps, fill_map);
  }
}

// Brings the edge-use sub-index up to date: rebuilt whole from the member list when not valid, the pending ids
// applied otherwise. The edge sub-index has a whole build of its own.
template <typename Payload, typename Clear, typename Unindex, typename Index, typename Prefetch>
void UpdateSubIndex(const ModelState& state, const MemberIds& members, bool& valid, std::vector<EntityId>& pending,
                    Clear clear, Unindex unindex, Index index, Prefetch prefetch) {
  if (!valid || BuildBeatsNotes(pending.size(), members.size())) {
    clear();
    auto ahead = members.begin();
    for (size_t i = 0; i < kRecordLookAhead && ahead != members.end(); ++i) ++ahead;
    for (const EntityId id : members) {
      if (ahead != members.end()) {
        if (const auto* record = LivePayload<Payload>(state, *ahead)) prefetch(*ahead, *record);
        ++ahead;
      }
      if (const auto* record = LivePayload<Payload>(state, id)) index(id, *record);
    }
    valid = true;
    pending.clear();
    return;
  }
  ApplyPending<Payload>(state, members, pending, unindex, index, prefetch);
}

void UpdateEdges(const ModelState& state, uint64_t context, ContextIndex& index) {
  const MemberIds& edges = state.contexts[context].edges;
  if (!index.edges_valid || BuildBeatsNotes(index.edges_pending.size(), edges.size())) {
    // Edges end at the context's vertices: room for more keys than those would be touched and never used.
    const size_t vertex_keys = std::min(edges.size() * 2, state.contexts[context].vertices.size());
    index.edge_ends.Clear(edges.size());
    index.edges_by_vertex.Clear(vertex_keys);
    index.edges_by_vertex_pair.Clear(edges.size());
    index.edge_pool.Clear();
    index.edge_pair_pool.Clear();
    index.edge_ends.Reserve(edges.size());
    index.edges_by_vertex.Reserve(vertex_keys);
    index.edges_by_vertex_pair.Reserve(edges.size());
    BuildEdgeIndex(state, edges, index);
    index.edges_valid = true;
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

void UpdateEdgeUses(const ModelState& state, uint64_t context, ContextIndex& index) {
  const MemberIds& edge_uses = state.contexts[context].edge_uses;
  const auto clear = [&] {
    index.edge_of_edge_use.Clear(edge_uses.size());
    index.edge_uses_by_edge.Clear(edge_uses.size());
    index.edge_use_pool.Clear();
    index.edge_of_edge_use.Reserve(edge_uses.size());
    index.edge_uses_by_edge.Reserve(edge_uses.size());
  };
  const auto unindex = [&](EntityId use) {
    const EntityId* edge = index.edge_of_edge_use.Find(use);
    if (edge == nullptr) return;
    RemoveFromBucket(index.edge_uses_by_edge, index.edge_use_pool, *edge, use);
    index.edge_of_edge_use.Erase(use);
  };
  const auto index_use = [&](EntityId use, const EdgeUseRecord& record) {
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

// The boxes the grid registers: a live vertex's point, a live edge's end positions.
std::optional<BBox3> LiveVertexBox(const ModelState& state, EntityId vertex) {
  const auto* record = LivePayload<VertexRecord>(state, vertex);
  if (record == nullptr) return std::nullopt;
  return BBox3::FromCorners(record->position, record->position);
}

std::optional<BBox3> LiveEdgeBox(const ModelState& state, EntityId edge) {
  const auto* record = LivePayload<EdgeRecord>(state, edge);
  if (record == nullptr) return std::nullopt;
  return EdgeBounds(state, *record);
}

// A rebuild of a large context's grid gathers tens of megabytes of boxes; kept memory spares the next rebuild the
// first touch of as much fresh memory.
using GridBoxes = std::vector<std::pair<EntityId, BBox3>, KeptArrayAllocator<std::pair<EntityId, BBox3>>>;

// Adds the box of `id` to those registered next when it is a live member of `list`.
template <typename LiveBox>
void AddLiveBox(const ModelState& state, const MemberIds& list, GridBoxes& boxes, EntityId id, LiveBox live_box) {
  if (!list.Contains(id)) return;
  if (const auto box = live_box(state, id)) boxes.emplace_back(id, *box);
}

// Appends the box of each live member of `list`, in list order. Ranges of the list are read on several threads:
// each box reads records scattered over memory. The fresh memory is mapped in ahead: a fault per page costs more
// than the boxes written there.
template <typename LiveBox>
void AppendLiveBoxes(const ModelState& state, const MemberIds& list, LiveBox live_box, GridBoxes& boxes) {
  constexpr size_t kRanges = 64;
  std::vector<GridBoxes> ranges(list.size() < parallel::kMinItems ? 1 : kRanges);
  parallel::ParallelFor(ranges.size(), 1, [&](size_t first, size_t last) {
    for (size_t range = first; range < last; ++range) {
      const size_t begin = list.size() * range / ranges.size();
      const size_t end = list.size() * (range + 1) / ranges.size();
      if (begin == end) continue;
      // Filled apart from the others: threads appending to neighbouring vectors would share their cache lines.
      GridBoxes found;
      found.reserve(end - begin);
      parallel::MapPagesInParallel(found.data(), (end - begin) * sizeof(found[0]));
      auto member = list.At(begin);
      for (size_t n = begin; n < end; ++n, ++member) {
        if (const auto box = live_box(state, *member)) found.emplace_back(*member, *box);
      }
      ranges[range] = std::move(found);
    }
  });
  size_t total = boxes.size();
  for (const GridBoxes& range : ranges) total += range.size();
  boxes.reserve(total);
  parallel::MapPagesInParallel(boxes.data() + boxes.size(), (total - boxes.size()) * sizeof(boxes[0]));
  for (const GridBoxes& range : ranges) boxes.insert(boxes.end(), range.begin(), range.end());
}

// Builds the grid whole from the live members, its cell fitted to their edges.
void RebuildGrid(const ModelState& state, const ContextContents& contents, SpatialGrid& grid, GridFit& fit) {
  GridBoxes boxes;
  AppendLiveBoxes(state, contents.vertices, LiveVertexBox, boxes);
  const size_t first_edge = boxes.size();
  AppendLiveBoxes(state, contents.edges, LiveEdgeBox, boxes);
  const std::span<const std::pair<EntityId, BBox3>> edge_boxes = std::span(boxes).subspan(first_edge);
  grid.Clear(boxes.size());
  grid.FitCellSize(edge_boxes);
  grid.Build(boxes);
  fit.Built(grid.item_cells.Size(), edge_boxes);
}

void UpdateGrid(const ModelState& state, uint64_t context, ContextIndex& index) {
  const ContextContents& contents = state.contexts[context];
  if (!index.grid_valid ||
      BuildBeatsNotes(index.grid_pending.size(), contents.vertices.size() + contents.edges.size())) {
    RebuildGrid(state, contents, index.grid, index.grid_fit);
    index.grid_valid = true;
    index.grid_pending.clear();
    // Changes went unnoted while the grid was not valid, so the edge tree is stale too.
    index.edge_tree_valid = false;
    index.edge_tree = DynamicBoxTree{};
    index.plane_memo.Clear();
    return;
  }
  std::vector<EntityId> pending = std::move(index.grid_pending);
  index.grid_pending.clear();
  SortUnique(pending);
  // Every id is unregistered before any is registered again; the ids are distinct, so the grid ends as it would
  // with each taken out and put back in turn.
  std::vector<EntityId> recheck;
  std::vector<EntityId> removed;
  GridBoxes boxes;
  for (const EntityId id : pending) {
    const EntityRecord* record = state.entities.Find(id);
    if (id.GetValue() >= state.entities.Count()) {
      removed.push_back(id);
    } else if (record == nullptr || record->type != EntityType::kVertex) {
      recheck.push_back(id);
    } else {
      removed.push_back(id);
      AddLiveBox(state, contents.vertices, boxes, id, LiveVertexBox);
      // The edges at a moved vertex moved too.
      UpdateEdges(state, context, index);
      if (const IdSequence* at = index.edges_by_vertex.Find(id)) {
        const std::span<const EntityId> edges = at->View(index.edge_pool);
        recheck.insert(recheck.end(), edges.begin(), edges.end());
      }
    }
  }
  SortUnique(recheck);
  const size_t first_edge_box = boxes.size();
  for (const EntityId edge : recheck) {
    removed.push_back(edge);
    AddLiveBox(state, contents.edges, boxes, edge, LiveEdgeBox);
  }
  index.grid.RemoveAll(removed);
  index.grid_fit.Holds(index.grid.item_cells.Size());
  index.grid.InsertAll(boxes);
  index.grid_fit.Registered(std::span(boxes).subspan(first_edge_box));
  if (index.edge_tree_valid) {
    for (const EntityId id : removed) index.edge_tree.Erase(id);
    for (size_t k = first_edge_box; k < boxes.size(); ++k) {
      index.edge_tree.Insert(boxes[k].first, boxes[k].second);
      index.plane_memo.NoteInserted(boxes[k].first);
    }
  }
  if (index.grid_fit.Due(index.grid.item_cells.Size(), index.grid.cell_size)) {
    // The grid answers as before, whatever its cell; its bounds only grow between the whole builds that the
    // context's changes ask for, and the edge tree, kept up to date beside it, stays.
    const BBox3 bounds = index.grid.bounds;
    RebuildGrid(state, contents, index.grid, index.grid_fit);
    index.grid.bounds = bounds;
  }
}

// Spreads the low 21 bits of `v` to every third bit.
uint64_t SpreadBits(uint64_t v) {
  v &= 0x1FFFFF;
  v = (v | v << 32) & 0x1F00000000FFFF;
  v = (v | v << 16) & 0x1F0000FF0000FF;
  v = (v | v << 8) & 0x100F00F00F00F00F;
  v = (v | v << 4) & 0x10C30C30C30C30C3;
  v = (v | v << 2) & 0x1249249249249249;
  return v;
}

// The position of the box's centre along a Z-order curve through `bounds`: boxes near each other in space mostly
// come near each other in this order.
uint64_t ZOrder(const BBox3& box, const BBox3& bounds) {
  const auto cell = [](double v, double low, double high) {
    const double t = high > low ? (v - low) / (high - low) : 0.0;
    return static_cast<uint64_t>(std::clamp(std::isnan(t) ? 0.0 : t, 0.0, 1.0) * 2097151.0);
  };
  return SpreadBits(cell((box.min.x + box.max.x) * 0.5, bounds.min.x, bounds.max.x)) |
         SpreadBits(cell((box.min.y + box.max.y) * 0.5, bounds.min.y, bounds.max.y)) << 1 |
         SpreadBits(cell((box.min.z + box.max.z) * 0.5, bounds.min.z, bounds.max.z)) << 2;
}

// The tree's leaves hold items near each other in space; handed over in Z order, those items also lie near each
// other in memory, so that a query reads few cache lines. Short keys naming the boxes are sorted, not the boxes.
void BuildEdgeTree(const ModelState& state, const ContextContents& contents, DynamicBoxTree& tree) {
  std::vector<EntityId> ids;
  std::vector<BBox3> boxes;
  ids.reserve(contents.edges.size());
  boxes.reserve(contents.edges.size());
  BBox3 bounds = BBox3::Empty();
  for (const EntityId edge : contents.edges) {
    if (const auto box = LiveEdgeBox(state, edge)) {
      ids.push_back(edge);
      boxes.push_back(*box);
      bounds.Grow(*box);
    }
  }
  struct OrderKey {
    uint64_t order;
    size_t index;
  };
  std::vector<OrderKey> keys(ids.size());
  for (size_t n = 0; n < ids.size(); ++n) keys[n] = {ZOrder(boxes[n], bounds), n};
  // Stable, and the members ascend: boxes of one order keep the order of their ids.
  parallel::StableSortByKey(keys, &OrderKey::order);
  std::vector<EntityId> ordered_ids;
  std::vector<BBox3> ordered_boxes;
  ordered_ids.reserve(ids.size());
  ordered_boxes.reserve(ids.size());
  for (const OrderKey& key : keys) {
    ordered_ids.push_back(ids[key.index]);
    ordered_boxes.push_back(boxes[key.index]);
  }
  tree.Assign(std::move(ordered_ids), std::move(ordered_boxes));
}

// Tests of boxes against the slab of points p with |Dot(p - origin, normal)| <= reach. The offset of a box corner
// from the plane is the sum of one term per axis, each taken at the box's least or greatest coordinate; the slack
// covers the rounding of the exact test, and a NaN anywhere passes, so that the exact test decides.
struct PlaneSlabTest {
  const Point3& origin;
  const Vector3& normal;
  double reach = 0.0;

  struct Terms {
    double low[3];
    double high[3];
    double slack;
  };

  Terms TermsOf(const BBox3& box) const {
    Terms terms{};
    double magnitude = 0.0;
    const auto add = [&](int axis, double n, double min, double max, double o) {
      terms.low[axis] = n * (min - o);
      terms.high[axis] = n * (max - o);
      magnitude += std::max(std::abs(terms.low[axis]), std::abs(terms.high[axis]));
    };
    add(0, normal.x, box.min.x, box.max.x, origin.x);
    add(1, normal.y, box.min.y, box.max.y, origin.y);
    add(2, normal.z, box.min.z, box.max.z, origin.z);
    terms.slack = std::abs(reach) * (1.0 + 1e-9) + 1e-12 * magnitude;
    return terms;
  }

  // Whether some point of the box may lie in the slab.
  bool operator()(const BBox3& box) const { return Reaches(TermsOf(box)); }

  // Whether the box reaches the slab and both ends of one of its diagonals may lie in it: an edge's box has its two
  // ends as opposite corners, so an edge lying in the slab passes, while one that merely crosses it mostly does not.
  bool EdgeMayLieIn(const BBox3& box) const {
    const Terms t = TermsOf(box);
    if (!Reaches(t)) return false;
    const auto near = [&](double x, double y, double z) { return !(std::abs(x + y + z) > t.slack); };
    // Each corner with the least x, as BBox3::Corner numbers them, and the corner opposite it.
    for (const int corner : {0, 2, 4, 6}) {
      const bool y = (corner & 2) != 0;
      const bool z = (corner & 4) != 0;
      if (near(t.low[0], y ? t.high[1] : t.low[1], z ? t.high[2] : t.low[2]) &&
          near(t.high[0], y ? t.low[1] : t.high[1], z ? t.low[2] : t.high[2])) {
        return true;
      }
    }
    return false;
  }

 private:
  static bool Reaches(const Terms& t) {
    double low = 0.0;
    double high = 0.0;
    for (int axis = 0; axis < 3; ++axis) {
      low += std::min(t.low[axis], t.high[axis]);
      high += std::max(t.low[axis], t.high[axis]);
    }
    return !(low > t.slack || high < -t.slack);
  }
};

template <typename Payload, typename Inside>
std::vector<EntityId> BoxQuery(const ModelState& state, const MemberIds& members, const SpatialGrid& grid,
                               const BBox3& box, Inside inside) {
  std::vector<EntityId> found;
  const auto scan = [&](const auto& ids) {
    for (const EntityId id : ids) {
      const auto* record = LivePayload<Payload>(state, id);
      if (record != nullptr && inside(*record)) found.push_back(id);
    }
  };
  if (const std::optional<std::vector<EntityId>> candidates = grid.Query(box)) {
    scan(*candidates);
  } else {
    scan(members);
  }
  return found;
}

std::span<const EntityId> ViewOf(const auto& map, const IdPool& pool, const auto& key) {
  const IdSequence* found = map.Find(key);
  return found == nullptr ? std::span<const EntityId>() : found->View(pool);
}

template <typename Map>
void AppendViews(const Map& map, const IdPool& pool, std::span<const EntityId> keys, std::vector<EntityId>& out) {
  // Far enough ahead to cover a miss, near enough that the prefetched lines are still cached when read.
  constexpr size_t kAhead = 16;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (i + kAhead < keys.size()) map.Prefetch(Map::HashOf(keys[i + kAhead]));
    const std::span<const EntityId> view = ViewOf(map, pool, keys[i]);
    out.insert(out.end(), view.begin(), view.end());
  }
}

// A batch of keys at least a sixteenth of a list's size is answered by one pass over the list when the sub-index
// is not valid: the rebuild writes several hash tables per member, where the pass reads one record.
constexpr size_t kPassFraction = 16;

bool PassBeatsRebuild(bool valid, size_t keys, const MemberIds& members) {
  return !valid && keys * kPassFraction >= members.size();
}

// Appends, ascending, the live members of `members` whose record `matches` the ascending `keys`.
template <typename Payload, typename Matches>
void AppendMatching(const ModelState& state, const MemberIds& members, std::span<const EntityId> keys, Matches matches,
                    std::vector<EntityId>& out) {
  const auto has = [&](EntityId key) { return std::ranges::binary_search(keys, key); };
  for (const EntityId id : members) {
    if (const auto* record = LivePayload<Payload>(state, id); record != nullptr && matches(*record, has)) {
      out.push_back(id);
    }
  }
}

// Queries read the context's member lists, so the context must exist.
ContextIndex& QueriedIndex(ModelState& state, uint64_t context) {
  QUARVEL_CHECK(context < state.contexts.size(), "src\\model\\src\\QueryIndices", "query of missing context {}",
                context);
  return state.IndexOf(context);
}

// Whether a sub-index that indexes `held` ids and would be built from `listed` ids is to give back its room: it is to
// be built again, and from lists holding less than a quarter of what it indexes.
bool GivesBackRoom(bool valid, size_t pending, size_t listed, size_t held) {
  return (!valid || BuildBeatsNotes(pending, listed)) && listed < held / 4;
}

}  // namespace

std::optional<BBox3> EdgeBounds(const ModelState& state, const EdgeRecord& edge) {
  const auto start = VertexPosition(state, edge.start);
  const auto end = VertexPosition(state, edge.end);
  if (!start || !end) return std::nullopt;
  return BBox3::FromCorners(*start, *end);
}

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

std::span<const EntityId> ModelState::EdgesAtVertex(uint64_t context, EntityId vertex) {
  ContextIndex& index = QueriedIndex(*this, context);
  UpdateEdges(*this, context, index);
  return ViewOf(index.edges_by_vertex, index.edge_pool, vertex);
}

std::span<const EntityId> ModelState::EdgesBetween(uint64_t context, EntityId a, EntityId b) {
  ContextIndex& index = QueriedIndex(*this, context);
  UpdateEdges(*this, context, index);
  return ViewOf(index.edges_by_vertex_pair, index.edge_pair_pool, PairKey(a, b));
}

std::span<const EntityId> ModelState::EdgeUsesAtEdge(uint64_t context, EntityId edge) {
  ContextIndex& index = QueriedIndex(*this, context);
  UpdateEdgeUses(*this, context, index);
  return ViewOf(index.edge_uses_by_edge, index.edge_use_pool, edge);
}

void ModelState::AppendEdgesAtVertices(uint64_t context, std::span<const EntityId> vertices,
                                       std::vector<EntityId>& out) {
  ContextIndex& index = QueriedIndex(*this, context);
  if (const MemberIds& edges = contexts[context].edges; PassBeatsRebuild(index.edges_valid, vertices.size(), edges)) {
    AppendMatching<EdgeRecord>(
        *this, edges, vertices,
        [](const EdgeRecord& edge, const auto& has) { return has(edge.start) || has(edge.end); }, out);
    return;
  }
  UpdateEdges(*this, context, index);
  AppendViews(index.edges_by_vertex, index.edge_pool, vertices, out);
}

void ModelState::AppendEdgeUsesAtEdges(uint64_t context, std::span<const EntityId> edges, std::vector<EntityId>& out) {
  ContextIndex& index = QueriedIndex(*this, context);
  if (const MemberIds& uses = contexts[context].edge_uses;
      PassBeatsRebuild(index.edge_uses_valid, edges.size(), uses)) {
    AppendMatching<EdgeUseRecord>(
        *this, uses, edges, [](const EdgeUseRecord& use, const auto& has) { return has(use.edge); }, out);
    return;
  }
  UpdateEdgeUses(*this, context, index);
  AppendViews(index.edge_uses_by_edge, index.edge_use_pool, edges, out);
}

std::vector<EntityId> ModelState::VerticesInBox(uint64_t context, const BBox3& box) {
  ContextIndex& index = QueriedIndex(*this, context);
  UpdateGrid(*this, context, index);
  return BoxQuery<VertexRecord>(*this, contexts[context].vertices, index.grid, box,
                                [&](const VertexRecord& vertex) { return box.Contains(vertex.position); });
}

std::vector<EntityId> ModelState::EdgesInBox(uint64_t context, const BBox3& box) {
  ContextIndex& index = QueriedIndex(*this, context);
  UpdateGrid(*this, context, index);
  return BoxQuery<EdgeRecord>(*this, contexts[context].edges, index.grid, box, [&](const EdgeRecord& edge) {
    const auto edge_box = EdgeBounds(*this, edge);
    if (!edge_box) return false;
    const BBox3& e = *edge_box;
    return !(box.min.x > e.max.x || e.min.x > box.max.x || box.min.y > e.max.y || e.min.y > box.max.y ||
             box.min.z > e.max.z || e.min.z > box.max.z);
  });
}

std::optional<EntityId> ModelState::LowestEdgeInPlaneAcross(uint64_t context, const Point3& origin,
                                                            const Vector3& normal, double reach,
                                                            const Vector3& direction,
                                                            const std::function<bool(EntityId)>& accepts) {
  ContextIndex& index = QueriedIndex(*this, context);
  UpdateGrid(*this, context, index);
  if (!index.edge_tree_valid) {
    BuildEdgeTree(*this, contexts[context], index.edge_tree);
    index.edge_tree_valid = true;
    index.plane_memo.Clear();
  }
  const auto within = [&](EntityId vertex, const Point3& from, const Vector3& across, double distance) {
    const std::optional<Point3> position = VertexPosition(*this, vertex);
    return position && std::abs(cgmath::Dot(*position - from, across)) <= distance;
  };
  const PlaneSlabTest slab{origin, normal, reach};
  const auto keeps = [&](EntityId id, const BBox3& box) {
    if (!slab.EdgeMayLieIn(box)) return false;
    const auto* record = LivePayload<EdgeRecord>(*this, id);
    return record != nullptr && within(record->start, origin, normal, reach) &&
           within(record->end, origin, normal, reach) && accepts(id);
  };
  // The lowest remembered edge that qualifies is the answer: every edge lying in the plane then indexed is among
  // the remembered ones or above them all, and every edge indexed since is above them all.
  const auto remembered = [&](const PlaneEdgeMemo::Entry& entry) -> std::optional<std::optional<EntityId>> {
    for (const DynamicBoxTree::Item& item : entry.lowest) {
      if (index.edge_tree.Contains(item.id) && keeps(item.id, item.box)) return item.id;
    }
    return std::nullopt;
  };
  if (const PlaneEdgeMemo::Entry* entry = index.plane_memo.Find(origin, normal, reach)) {
    if (const auto found = remembered(*entry)) return *found;
  }
  // Remembering afresh costs about one walk, and a plane asked once is mostly asked again by the next segment.
  if (const std::optional<double> wider = PlaneEdgeMemo::WiderReach(origin, index.grid.bounds, reach)) {
    const PlaneSlabTest loose{origin, normal, *wider};
    PlaneEdgeMemo::Entry made{.origin = origin, .normal = normal, .reach = *wider, .bounds = index.grid.bounds};
    made.lowest = index.edge_tree.LowestFewWhere([&](const BBox3& bounds, uint8_t) { return loose(bounds); },
                                                 [&](EntityId id, const BBox3& box) {
                                                   if (!loose.EdgeMayLieIn(box)) return false;
                                                   const auto* record = LivePayload<EdgeRecord>(*this, id);
                                                   return record != nullptr &&
                                                          within(record->start, origin, normal, *wider) &&
                                                          within(record->end, origin, normal, *wider);
                                                 },
                                                 PlaneEdgeMemo::kKept);
    const bool whole = made.lowest.size() < PlaneEdgeMemo::kKept;
    if (const PlaneEdgeMemo::Entry* entry = index.plane_memo.Add(std::move(made), entities.Count())) {
      if (const auto found = remembered(*entry)) return *found;
      // Every edge within the wider reach is remembered, and none lies in the plane.
      if (whole) return std::nullopt;
    }
  }
  // An edge's box spreads only along the axes its edge runs along; a node whose edges all run exactly along the
  // axis the direction runs exactly along holds only parallel edges.
  const uint8_t direction_axes =
      (direction.x == 0.0 ? 0 : 1) | (direction.y == 0.0 ? 0 : 2) | (direction.z == 0.0 ? 0 : 4);
  const bool direction_on_axis = std::has_single_bit(direction_axes);
  return index.edge_tree.LowestWhere(
      [&](const BBox3& bounds, uint8_t extent_axes) {
        if (direction_on_axis && (extent_axes & ~direction_axes) == 0) return false;
        return slab(bounds);
      },
      keeps);
}

BBox3 ModelState::IndexedBounds(uint64_t context) {
  ContextIndex& index = QueriedIndex(*this, context);
  UpdateGrid(*this, context, index);
  return index.grid.bounds;
}

void ModelState::NoteInstanceChange(EntityId container) {
  QueryIndices& indices = query_indices;
  if (!indices.instances_valid) return;
  indices.instances_pending.push_back(container);
  // Past a share of the records, one whole build is cheaper than applying the notes.
  if (indices.instances_pending.size() > std::max<uint64_t>(4096, entities.Count() / 8)) InvalidateInstanceIndex();
}

void ModelState::InvalidateInstanceIndex() {
  query_indices.instances_valid = false;
  query_indices.instances_pending.clear();
  query_indices.instances_pending.shrink_to_fit();
}

std::span<const EntityId> ModelState::InstancesOf(EntityId definition) {
  QueryIndices& indices = query_indices;
  if (indices.instances_built_generation != indices.instances_generation) {
    if (indices.instances_valid) {
      ApplyInstanceNotes(entities, indices);
    } else {
      indices.instances_by_definition.Clear();
      indices.definition_of_instance.Clear();
      indices.instance_pool.Clear();
      // Containers are few among millions of records: the ranges are searched on several threads and their finds
      // entered in id order, as one pass would.
      std::vector<std::vector<std::pair<EntityId, EntityId>>> found(IdRangeCount(0, entities.Count()));
      const RecordStore& records = entities;
      ForEachIdRangeInParallel(0, entities.Count(), [&](size_t range, uint64_t from, uint64_t to) {
        for (uint64_t value = from; value < to; ++value) {
          // Most records are no containers and leave at their type.
          const EntityRecord* record = records.FindLive(EntityId{value});
          if (record == nullptr || !IsContainerType(record->type)) continue;
          if (const std::optional<EntityId> placed = PlacedDefinition(record)) {
            found[range].emplace_back(*placed, EntityId{value});
          }
        }
      });
      for (const auto& range : found) {
        for (const auto& [placed, container] : range) {
          indices.instances_by_definition[placed].PushBack(indices.instance_pool, container);
          indices.definition_of_instance[container] = placed;
        }
      }
      indices.instances_valid = true;
    }
    indices.instances_built_generation = indices.instances_generation;
  }
  return ViewOf(indices.instances_by_definition, indices.instance_pool, definition);
}

}  // namespace model::detail
