// A context's spatial grid upkeep: whole builds from the live vertices and edges, noted changes applied, box queries.
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/detail/IndexUpkeep.h"
#include "core/detail/MemoryRegions.h"
#include "core/detail/ModelState.h"
#include "foundation/parallel/MapPages.h"
#include "foundation/parallel/ParallelFor.h"

namespace model::detail {
namespace {

// The boxes the grid registers: a live vertex's point, a live edge's end positions.
std::optional<BBox3> LiveVertexBox(const ModelState& state, EntityId vertex) {
  const auto* record = LivePayload<VertexRecord>(state, vertex);
  if (record == nullptr) return std::nullopt;
  return BBox3::FromCorners(record->position, record->position);
}

}  // namespace

std::optional<BBox3> LiveEdgeBox(const ModelState& state, EntityId edge) {
  const auto* record = LivePayload<EdgeRecord>(state, edge);
  if (record == nullptr) return std::nullopt;
  return EdgeBounds(state, *record);
}

namespace {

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
  std::vector<GridBoxes> ranges(list.size() < parallel::SplitsFrom() ? 1 : kRanges);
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

}  // namespace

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

std::optional<BBox3> EdgeBounds(const ModelState& state, const EdgeRecord& edge) {
  const auto start = VertexPosition(state, edge.start);
  const auto end = VertexPosition(state, edge.end);
  if (!start || !end) return std::nullopt;
  return BBox3::FromCorners(*start, *end);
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

BBox3 ModelState::IndexedBounds(uint64_t context) {
  ContextIndex& index = QueriedIndex(*this, context);
  UpdateGrid(*this, context, index);
  return index.grid.bounds;
}

}  // namespace model::detail
