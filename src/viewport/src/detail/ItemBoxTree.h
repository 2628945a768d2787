// The box tree of a context's query items, which an update changes without building it again.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/BBox3.h"
#include "foundation/cgmath/Point.h"
#include "foundation/geometry/BoxTree.h"

namespace viewport::detail {

// Static trees, shared by the versions updated from one another, and this version's patch: the tree items it no
// longer takes from the trees (erased or changed) and the current boxes of the items it changed or added. The first
// tree covers the items it was built over; each later one a run of items appended at once, so that a large addition
// costs a tree over the new boxes instead of a build over all. Searches walk the trees, skip the superseded items and
// test the patch one by one, so the patch must stay short: the owner builds afresh once PatchSize passes its limit.
class ItemBoxTree {
 public:
  // Replaces the whole content by a tree over these boxes; item k is box k.
  void Build(std::vector<cgmath::BBox3<double>> boxes);
  // The current box of `item`, an item of the tree or a new one.
  void Set(size_t item, const cgmath::BBox3<double>& box);
  // Drops `item` from every search.
  void Erase(size_t item);
  // Adds a tree over the boxes of the items from TreeSize() on, in order. Expects no patched item among them.
  void AppendTree(std::vector<cgmath::BBox3<double>> boxes);
  // Replaces the whole content by these boxes over the layout of `previous`, whose items they are in the same
  // order, refitting its nodes instead of building anew: only when `previous` is one tree without a patch and the
  // refitted nodes stay about as tight as that tree's were when built. False, leaving `boxes` and this tree as they
  // were, otherwise.
  bool RefitFrom(const ItemBoxTree& previous, std::vector<cgmath::BBox3<double>>& boxes);
  // This tree with every box moved by `offset`. The static trees stay shared and are searched through the sum of
  // their offsets, each box widened by what rounding could have moved a box moved step by step away from it, so
  // that no item is lost; the owner tests the items it gets exactly.
  [[nodiscard]] ItemBoxTree Translated(const cgmath::Vector3<double>& offset) const;

  // The superseded tree items plus the patched boxes.
  [[nodiscard]] size_t PatchSize() const { return superseded_ + patches_.size(); }
  // The number of items the static trees cover: every item below it lies in one of them.
  [[nodiscard]] size_t TreeSize() const {
    return trees_.empty() ? 0 : trees_.back().first + trees_.back().tree->boxes.size();
  }
  // The number of static trees a search walks.
  [[nodiscard]] size_t TreeCount() const { return trees_.size(); }

  // The ascending items whose current box passes `passes`, which also decides which tree nodes are entered (as
  // geometry::BoxTree::CollectWhere).
  template <typename BoxTest>
  [[nodiscard]] std::vector<size_t> CollectWhere(const BoxTest& passes) const {
    std::vector<size_t> found;
    // The trees cover ascending runs of items, so their answers joined stay ascending.
    for (const Segment& segment : trees_) {
      const auto collect = [&](const auto& test) {
        for (const size_t k : segment.tree->CollectWhere(test)) found.push_back(segment.first + k);
      };
      if (segment.offset) {
        collect(
            [&](const cgmath::BBox3<double>& box) { return passes(ShiftedBox(box, *segment.offset, segment.slack)); });
      } else {
        collect(passes);
      }
    }
    if (superseded_ > 0) std::erase_if(found, [&](size_t item) { return IsSuperseded(item); });
    const auto from_tree = static_cast<std::ptrdiff_t>(found.size());
    for (const Patch& patch : patches_) {
      if (passes(patch.box)) found.push_back(patch.item);
    }
    std::inplace_merge(found.begin(), found.begin() + from_tree, found.end());
    return found;
  }
  // The ascending items whose box `point` reaches (geometry::PointNearBox with `radius`), the boxes plain or
  // carried by `transform` (geometry::CarryBox).
  [[nodiscard]] std::vector<size_t> FindNear(const cgmath::Point3<double>& point, double radius) const;
  [[nodiscard]] std::vector<size_t> FindNearTransformed(const cgmath::Point3<double>& point, double radius,
                                                        const cgmath::Affine3<double>& transform) const;

 private:
  struct Patch {
    size_t item = 0;
    cgmath::BBox3<double> box;
  };
  // A tree whose box k, moved by `offset` when there is one and widened by `slack` on every side, is item
  // first + k, with the looseness of its layout when it was built (LeafLooseness).
  struct Segment {
    std::shared_ptr<const geometry::BoxTree> tree;
    size_t first = 0;
    double built_looseness = 0;
    std::optional<cgmath::Vector3<double>> offset;
    double slack = 0;
  };

  [[nodiscard]] static cgmath::BBox3<double> ShiftedBox(const cgmath::BBox3<double>& box,
                                                        const cgmath::Vector3<double>& offset, double slack);

  [[nodiscard]] bool IsSuperseded(size_t item) const {
    return item < TreeSize() && ((superseded_bits_[item / 64] >> (item % 64)) & 1) != 0;
  }
  void Supersede(size_t item);

  std::vector<Segment> trees_;  // ascending by first, covering 0 to TreeSize() without gaps
  // One bit per tree item.
  std::vector<uint64_t> superseded_bits_;
  size_t superseded_ = 0;
  // Ascending by item.
  std::vector<Patch> patches_;
};

}  // namespace viewport::detail
