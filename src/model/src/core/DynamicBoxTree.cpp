// A changing set of boxes keyed by entity id: static trees merged as a binary counter carries.
#include "core/detail/DynamicBoxTree.h"

#include <utility>

namespace model::detail {

// Keeps boxes in a short run of recent entries plus a series of static trees, so that adding one
// box seldom costs a rebuild. Insert fills the recent run and, once it is full, turns it into a
// tree that may absorb the trees behind it; Erase removes recent entries outright but only marks
// entries in trees. TakeLevels and PushLevel are used in that order whenever trees are merged. The
// map locations_ ties these paths together: it gives the level and position of each id, and every
// move of an entry must update it.
void DynamicBoxTree::Assign(std::vector<EntityId> ids, std::vector<cgmath::BBox3<double>> boxes) {
  levels_.clear();
  recent_ids_.clear();
  recent_boxes_.clear();
  locations_.Clear();
  dead_ = 0;
  locations_.Reserve(ids.size());
  if (!ids.empty()) PushLevel(std::move(ids), std::move(boxes));
}

void DynamicBoxTree::Insert(EntityId id, const cgmath::BBox3<double>& box) {
  // Recorded before the push, while the size still equals the index the entry will get. The id
  // must not be held already, since the map has one place per id and an earlier entry would become
  // unreachable for Erase.
  locations_[id] = {kRecentLevel, recent_ids_.size()};
  recent_ids_.push_back(id);
  recent_boxes_.push_back(box);
  if (recent_ids_.size() < kRecentLimit) return;

  std::vector<EntityId> ids = std::move(recent_ids_);
  std::vector<cgmath::BBox3<double>> boxes = std::move(recent_boxes_);
  recent_ids_.clear();
  recent_boxes_.clear();
  // Carry: the new tree absorbs every tree behind which it would be more than half as large.
  size_t first = levels_.size();
  size_t size = ids.size();
  // Sizes count marked slots too. With trees of 1000, 300 and 100 slots and 64 new boxes, 128 >=
  // 100 and 328 >= 300 absorb two trees, while 928 < 1000 stops the carry. Each tree thus stays
  // more than twice as large as the next, which keeps their number logarithmic.
  while (first > 0 && 2 * size >= levels_[first - 1].ids.size()) {
    --first;
    size += levels_[first].ids.size();
  }
  TakeLevels(first, ids, boxes);
  PushLevel(std::move(ids), std::move(boxes));
}

void DynamicBoxTree::Erase(EntityId id) {
  const Location* found = locations_.Find(id);
  if (found == nullptr) return;
  // Copied, because the erase below removes the entry that found points to.
  const Location location = *found;
  locations_.Erase(id);
  if (location.level == kRecentLevel) {
    // The last entry fills the gap. When the erased entry is itself the last, the map write must
    // be skipped, as it would put the erased id back.
    if (location.item + 1 != recent_ids_.size()) {
      recent_ids_[location.item] = recent_ids_.back();
      recent_boxes_[location.item] = recent_boxes_.back();
      locations_[recent_ids_[location.item]].item = location.item;
    }
    recent_ids_.pop_back();
    recent_boxes_.pop_back();
    return;
  }
  // The box stays in its tree and only the id is blanked, so the slots of the other entries remain
  // valid.
  levels_[location.level].ids[location.item] = EntityId::None();
  ++dead_;
  // The added kRecentLimit keeps a small set from being rebuilt after every few erasures.
  if (dead_ <= Size() + kRecentLimit) return;

  std::vector<EntityId> ids = std::move(recent_ids_);
  std::vector<cgmath::BBox3<double>> boxes = std::move(recent_boxes_);
  recent_ids_.clear();
  recent_boxes_.clear();
  TakeLevels(0, ids, boxes);
  if (!ids.empty()) PushLevel(std::move(ids), std::move(boxes));
}

void DynamicBoxTree::PushLevel(std::vector<EntityId> ids, std::vector<cgmath::BBox3<double>> boxes) {
  const auto level = static_cast<uint32_t>(levels_.size());
  Level& added = levels_.emplace_back();
  added.tree.Build(std::move(boxes));
  const std::vector<cgmath::BBox3<double>> by_item = std::move(added.tree.boxes);
  added.tree.boxes.clear();
  added.ids.reserve(ids.size());
  added.boxes.reserve(ids.size());
  for (size_t slot = 0; slot < added.tree.order.size(); ++slot) {
    const size_t item = added.tree.order[slot];
    // Slots follow the tree's order, not the input's, so that a leaf covers the contiguous range
    // from first up to last. For an id taken from an older level this also replaces its outdated
    // location.
    locations_[ids[item]] = {level, slot};
    added.ids.push_back(ids[item]);
    added.boxes.push_back(by_item[item]);
  }
  // Nodes are stored in pre-order, so walking them backwards meets every child before its parent.
  added.summaries.resize(added.tree.nodes.size());
  for (size_t index = added.tree.nodes.size(); index-- > 0;) {
    const geometry::BoxTree::Node& node = added.tree.nodes[index];
    NodeSummary& summary = added.summaries[index];
    // Node 0 is the root and nobody's child, so a left index of 0 marks a leaf.
    if (node.left != 0) {
      const NodeSummary& left = added.summaries[node.left];
      const NodeSummary& right = added.summaries[node.right];
      summary = {std::min(left.lowest, right.lowest), static_cast<uint8_t>(left.extent_axes | right.extent_axes)};
      continue;
    }
    // Erase does not refresh summaries. The lowest id may since have been erased, but it remains a
    // lower bound for the live ones.
    summary.lowest = added.ids[node.first];
    for (size_t slot = node.first; slot < node.last; ++slot) {
      summary.lowest = std::min(summary.lowest, added.ids[slot]);
      summary.extent_axes |= ExtentAxes(added.boxes[slot]);
    }
  }
}

uint8_t DynamicBoxTree::ExtentAxes(const cgmath::BBox3<double>& box) {
  // Written so that a NaN coordinate, which compares unequal to everything, sets its axis.
  return static_cast<uint8_t>((box.min.x == box.max.x ? 0 : 1) | (box.min.y == box.max.y ? 0 : 2) |
                              (box.min.z == box.max.z ? 0 : 4));
}

// Appends the live entries from level first onwards and drops those levels. Until the caller
// pushes the result, locations_ still names the dropped levels for these ids.
void DynamicBoxTree::TakeLevels(size_t first, std::vector<EntityId>& ids, std::vector<cgmath::BBox3<double>>& boxes) {
  for (size_t level = first; level < levels_.size(); ++level) {
    const Level& taken = levels_[level];
    for (size_t slot = 0; slot < taken.ids.size(); ++slot) {
      if (taken.ids[slot].IsNone()) {
        --dead_;
        continue;
      }
      ids.push_back(taken.ids[slot]);
      boxes.push_back(taken.boxes[slot]);
    }
  }
  levels_.resize(first);
}

}  // namespace model::detail
