// A context's edge tree for the plane query: built in Z order on first use, then kept beside the grid.
#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "core/detail/IndexUpkeep.h"
#include "core/detail/ModelState.h"
#include "core/detail/PlaneSlabTest.h"
#include "foundation/parallel/StableSortByKey.h"

namespace model::detail {
namespace {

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

}  // namespace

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

}  // namespace model::detail
