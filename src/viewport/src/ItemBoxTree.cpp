// Building and patching a context's item tree.
#include "detail/ItemBoxTree.h"

#include <algorithm>
#include <cmath>
#include <limits>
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

namespace {

// A refitted layout this much looser than when it was built is built anew: searches would enter too many nodes.
constexpr double kMaxLoosening = 1.5;

double HalfArea(const cgmath::BBox3<double>& box) {
  if (box.IsEmpty()) return 0;
  const cgmath::Vector3<double> size = box.max - box.min;
  return size.x * size.y + size.y * size.z + size.z * size.x;
}

// The leaves' half surface areas summed, over the root's: the share of space a search walks through in leaves
// that hold nothing it wants. Unchanged by moving, turning or scaling every box alike.
double LeafLooseness(const geometry::BoxTree& tree) {
  if (tree.nodes.empty()) return 0;
  const double root = HalfArea(tree.nodes.front().bounds);
  double leaves = 0;
  for (const geometry::BoxTree::Node& node : tree.nodes) {
    if (node.left == 0) leaves += HalfArea(node.bounds);
  }
  return root > 0 ? leaves / root : 0;
}

}  // namespace

void ItemBoxTree::AppendTree(std::vector<cgmath::BBox3<double>> boxes) {
  if (boxes.empty()) return;
  const size_t first = TreeSize();
  auto tree = std::make_shared<geometry::BoxTree>();
  tree->Build(std::move(boxes));
  superseded_bits_.resize((first + tree->boxes.size() + 63) / 64, 0);
  const double looseness = LeafLooseness(*tree);
  trees_.push_back({std::move(tree), first, looseness});
}

bool ItemBoxTree::RefitFrom(const ItemBoxTree& previous, std::vector<cgmath::BBox3<double>>& boxes) {
  if (previous.trees_.size() != 1 || previous.PatchSize() != 0) return false;
  const Segment& built = previous.trees_.front();
  if (built.tree->boxes.size() != boxes.size()) return false;
  auto tree = std::make_shared<geometry::BoxTree>();
  tree->order = built.tree->order;
  tree->nodes = built.tree->nodes;
  tree->boxes = std::move(boxes);
  tree->Refit();
  if (!(LeafLooseness(*tree) <= kMaxLoosening * built.built_looseness)) {
    boxes = std::move(tree->boxes);
    return false;
  }
  trees_ = {{std::move(tree), 0, built.built_looseness}};
  superseded_bits_.assign(previous.superseded_bits_.size(), 0);
  superseded_ = 0;
  patches_.clear();
  return true;
}

namespace {

double LargestMagnitude(const cgmath::Vector3<double>& v) {
  return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
}

double LargestMagnitude(const cgmath::BBox3<double>& box) {
  return std::max(LargestMagnitude(cgmath::AsVector(box.min)), LargestMagnitude(cgmath::AsVector(box.max)));
}

}  // namespace

ItemBoxTree ItemBoxTree::Translated(const cgmath::Vector3<double>& offset) const {
  ItemBoxTree moved = *this;
  for (Segment& segment : moved.trees_) {
    const cgmath::Vector3<double> before = segment.offset.value_or(cgmath::Vector3<double>{});
    // A box moved step by step rounds once per step at the size of the coordinate it has then, and the summed
    // offset rounds at the size of the sum: twice the unit roundoff of the largest of them covers both.
    const double reach = segment.tree->nodes.empty() ? 0 : LargestMagnitude(segment.tree->nodes.front().bounds);
    segment.slack += 4 * std::numeric_limits<double>::epsilon() *
                     (reach + 2 * LargestMagnitude(before) + 2 * LargestMagnitude(offset));
    segment.offset = before + offset;
  }
  for (Patch& patch : moved.patches_) {
    patch.box.min = patch.box.min + offset;
    patch.box.max = patch.box.max + offset;
  }
  return moved;
}

cgmath::BBox3<double> ItemBoxTree::ShiftedBox(const cgmath::BBox3<double>& box, const cgmath::Vector3<double>& offset,
                                              double slack) {
  if (box.IsEmpty()) return box;
  const cgmath::Vector3<double> low = offset - cgmath::Vector3<double>{slack, slack, slack};
  const cgmath::Vector3<double> high = offset + cgmath::Vector3<double>{slack, slack, slack};
  return {box.min + low, box.max + high};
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
