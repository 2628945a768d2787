// Building and patching a context's item tree.
#include "detail/ItemBoxTree.h"

#include <utility>

#include "foundation/geometry/SearchBox.h"

namespace viewport::detail {

void ItemBoxTree::Build(std::vector<cgmath::BBox3<double>> boxes) {
  trees_.clear();
  superseded_bits_.clear();
  superseded_ = 0;
  patches_.clear();
  AppendTree(std::move(boxes));
}

void ItemBoxTree::AppendTree(std::vector<cgmath::BBox3<double>> boxes) {
  if (boxes.empty()) return;
  const size_t first = TreeSize();
  auto tree = std::make_shared<geometry::BoxTree>();
  tree->Build(std::move(boxes));
  superseded_bits_.resize((first + tree->boxes.size() + 63) / 64, 0);
  trees_.push_back({std::move(tree), first});
}

void ItemBoxTree::Supersede(size_t item) {
  if (item >= TreeSize() || IsSuperseded(item)) return;
  superseded_bits_[item / 64] |= uint64_t{1} << (item % 64);
  ++superseded_;
}

void ItemBoxTree::Set(size_t item, const cgmath::BBox3<double>& box) {
  Supersede(item);
  const auto at = std::ranges::lower_bound(patches_, item, {}, &Patch::item);
  if (at != patches_.end() && at->item == item) {
    at->box = box;
  } else {
    patches_.insert(at, {item, box});
  }
}

void ItemBoxTree::Erase(size_t item) {
  Supersede(item);
  const auto at = std::ranges::lower_bound(patches_, item, {}, &Patch::item);
  if (at != patches_.end() && at->item == item) patches_.erase(at);
}

std::vector<size_t> ItemBoxTree::FindNear(const cgmath::Point3<double>& point, double radius) const {
  return CollectWhere([&](const cgmath::BBox3<double>& box) { return geometry::PointNearBox(box, point, radius); });
}

std::vector<size_t> ItemBoxTree::FindNearTransformed(const cgmath::Point3<double>& point, double radius,
                                                     const cgmath::Affine3<double>& transform) const {
  return CollectWhere([&](const cgmath::BBox3<double>& box) {
    return geometry::PointNearBox(geometry::CarryBox(box, transform), point, radius);
  });
}

}  // namespace viewport::detail
