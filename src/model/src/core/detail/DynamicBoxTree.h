// A changing set of boxes keyed by entity id, answering which of them pass an overlap test.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/detail/FlatMap.h"
#include "foundation/cgmath/BBox3.h"
#include "foundation/geometry/BoxTree.h"
#include "model/Id.h"
#include "model/IdHash.h"

namespace model::detail {

// Walks `tree` depth first, the left subtree first, into every node whose bounds pass `reaches`, and calls `visit`
// with every position of `tree.order` that the leaves it enters cover.
template <typename Reaches, typename Visit>
void WalkBoxTree(const geometry::BoxTree& tree, const Reaches& reaches, const Visit& visit) {
  if (tree.nodes.empty()) return;
  std::vector<size_t> pending{0};
  while (!pending.empty()) {
    const geometry::BoxTree::Node& node = tree.nodes[pending.back()];
    pending.pop_back();
    if (!reaches(node.bounds)) continue;
    if (node.left == 0) {
      for (size_t k = node.first; k < node.last; ++k) visit(k);
    } else {
      pending.push_back(node.right);
      pending.push_back(node.left);
    }
  }
}

// The items sit in static box trees whose sizes fall at least by half from one to the next, plus a short list of
// the latest insertions. When the list fills it becomes a tree of its own, and a tree at least half the size of
// the one before it is merged into that one, as a binary counter carries; so over its life an item is built into
// a tree O(log n) times and a query walks O(log n) trees. An erased item stays in its tree as a dead slot until a
// merge drops it; when dead slots outnumber the live items everything is built again as one tree.
class DynamicBoxTree {
 public:
  // Replaces the content with one tree over these items: distinct ids, one box each.
  void Assign(std::vector<EntityId> ids, std::vector<cgmath::BBox3<double>> boxes);
  // Expects `id` to be absent.
  void Insert(EntityId id, const cgmath::BBox3<double>& box);
  // An absent id is ignored.
  void Erase(EntityId id);
  [[nodiscard]] bool Contains(EntityId id) const { return locations_.Find(id) != nullptr; }
  [[nodiscard]] size_t Size() const { return locations_.Size(); }

  // The ids of the items whose box passes `passes`, ascending. `passes` also decides which tree nodes are entered,
  // so it must pass every box that encloses a box it passes.
  template <typename Passes>
  [[nodiscard]] std::vector<EntityId> Collect(const Passes& passes) const {
    return CollectWhere(passes, [&](EntityId, const cgmath::BBox3<double>& box) { return passes(box); });
  }

  // The axes along which a box has extent, one bit each (x is bit 0); a NaN coordinate counts as extent. A node's
  // mask joins those of every item under it.
  static uint8_t ExtentAxes(const cgmath::BBox3<double>& box);

  // The lowest id that `keeps` accepts, given each id and box. Nodes are entered only while they may still hold a
  // lower id than the best found and `enters` passes their bounds and extent mask, so `enters` must pass every node
  // that holds an item `keeps` accepts. Cheap when a low id qualifies, or when `enters` can rule whole nodes out.
  template <typename Enters, typename Keeps>
  [[nodiscard]] std::optional<EntityId> LowestWhere(const Enters& enters, const Keeps& keeps) const {
    const std::vector<Item> lowest = LowestFewWhere(enters, keeps, 1);
    if (lowest.empty()) return std::nullopt;
    return lowest.front().id;
  }

  struct Item {
    EntityId id;
    cgmath::BBox3<double> box;
  };

  // LowestWhere for the `count` lowest ids that `keeps` accepts, ascending, each with its box.
  template <typename Enters, typename Keeps>
  [[nodiscard]] std::vector<Item> LowestFewWhere(const Enters& enters, const Keeps& keeps, size_t count) const {
    std::vector<Item> best;
    if (count == 0) return best;
    const auto may_improve = [&](EntityId id) { return best.size() < count || id < best.back().id; };
    const auto consider = [&](EntityId id, const cgmath::BBox3<double>& box) {
      if (!may_improve(id) || !keeps(id, box)) return;
      if (best.size() == count) best.pop_back();
      best.insert(std::ranges::upper_bound(best, id, {}, &Item::id), {id, box});
    };
    for (size_t k = 0; k < recent_ids_.size(); ++k) consider(recent_ids_[k], recent_boxes_[k]);
    std::vector<size_t> pending;
    for (const Level& level : levels_) {
      if (level.tree.nodes.empty()) continue;
      pending.assign(1, 0);
      while (!pending.empty()) {
        const size_t index = pending.back();
        pending.pop_back();
        const geometry::BoxTree::Node& node = level.tree.nodes[index];
        const NodeSummary& summary = level.summaries[index];
        if (!may_improve(summary.lowest) || !enters(node.bounds, summary.extent_axes)) continue;
        if (node.left == 0) {
          for (size_t slot = node.first; slot < node.last; ++slot) {
            if (!level.ids[slot].IsNone()) consider(level.ids[slot], level.boxes[slot]);
          }
          continue;
        }
        // The child that may hold the lower id is walked first, so the other is often ruled out by then.
        const bool left_first = level.summaries[node.left].lowest <= level.summaries[node.right].lowest;
        pending.push_back(left_first ? node.right : node.left);
        pending.push_back(left_first ? node.left : node.right);
      }
    }
    return best;
  }

  // The ids of the items that `keeps` accepts, given each id and box, ascending. Only the tree nodes whose bounds
  // pass `reaches` are entered, so `reaches` must pass every box that encloses the box of an item `keeps` accepts.
  template <typename Reaches, typename Keeps>
  [[nodiscard]] std::vector<EntityId> CollectWhere(const Reaches& reaches, const Keeps& keeps) const {
    std::vector<EntityId> found;
    for (const Level& level : levels_) {
      WalkBoxTree(level.tree, reaches, [&](size_t slot) {
        const EntityId id = level.ids[slot];
        if (!id.IsNone() && keeps(id, level.boxes[slot])) found.push_back(id);
      });
    }
    for (size_t k = 0; k < recent_ids_.size(); ++k) {
      if (keeps(recent_ids_[k], recent_boxes_[k])) found.push_back(recent_ids_[k]);
    }
    std::ranges::sort(found);
    return found;
  }

 private:
  static constexpr uint32_t kRecentLevel = ~uint32_t{0};
  static constexpr size_t kRecentLimit = 32;

  // What a node holds, fixed when its tree is built: erasing an item leaves the lowest id a lower bound.
  struct NodeSummary {
    EntityId lowest;
    uint8_t extent_axes = 0;
  };
  // The items in the order of the tree's leaves, so that a leaf's boxes lie next to each other in memory; the tree
  // gives its own copy of the boxes up.
  struct Level {
    geometry::BoxTree tree;
    std::vector<EntityId> ids;  // per slot, a position of tree.order; none once erased
    std::vector<cgmath::BBox3<double>> boxes;
    std::vector<NodeSummary> summaries;  // per node of the tree
  };
  struct Location {
    uint32_t level = kRecentLevel;
    size_t item = 0;  // the slot in a level, the index in the recent lists
  };

  // Appends a tree over the items and records where they are.
  void PushLevel(std::vector<EntityId> ids, std::vector<cgmath::BBox3<double>> boxes);
  // Moves the live items of levels [first, end) into the given lists and drops those levels.
  void TakeLevels(size_t first, std::vector<EntityId>& ids, std::vector<cgmath::BBox3<double>>& boxes);

  std::vector<Level> levels_;
  std::vector<EntityId> recent_ids_;
  std::vector<cgmath::BBox3<double>> recent_boxes_;
  FlatMap<EntityId, Location> locations_;
  size_t dead_ = 0;  // erased items still held by a tree
};

}  // namespace model::detail
