// A static bounding-box tree over a list of boxes, answering which of them overlap a query box.
#include "foundation/geometry/BoxTree.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "foundation/geometry/SearchBox.h"
#include "foundation/parallel/MapPages.h"
#include "foundation/parallel/ParallelFor.h"
#include "foundation/parallel/WorkerPool.h"

namespace geometry {
namespace {

using TreeBox = cgmath::BBox3<double>;
using TreePoint = cgmath::Point3<double>;

// Moves [low, high] out to `value`; a NaN value replaces both ends and stays, since no comparison moves it again.
void ReachTreeBounds(double& low, double& high, double value) {
  if (value < low || std::isnan(value)) low = value;
  if (value > high || std::isnan(value)) high = value;
}

void ReachTreeBounds(TreeBox& bounds, const TreePoint& point) {
  ReachTreeBounds(bounds.min.x, bounds.max.x, point.x);
  ReachTreeBounds(bounds.min.y, bounds.max.y, point.y);
  ReachTreeBounds(bounds.min.z, bounds.max.z, point.z);
}

// The bounds of the items order[first, last): a leaf's.
TreeBox ItemRangeBounds(const BoxTree& tree, size_t first, size_t last) {
  TreeBox bounds;
  for (size_t k = first; k < last; ++k) {
    ReachTreeBounds(bounds, tree.boxes[tree.order[k]].min);
    ReachTreeBounds(bounds, tree.boxes[tree.order[k]].max);
  }
  return bounds;
}

// An inner node's bounds, from its children's.
TreeBox ChildrenBounds(const BoxTree& tree, const BoxTree::Node& node) {
  TreeBox bounds;
  for (const size_t child : {node.left, node.right}) {
    ReachTreeBounds(bounds, tree.nodes[child].bounds.min);
    ReachTreeBounds(bounds, tree.nodes[child].bounds.max);
  }
  return bounds;
}

double CentreAlong(const TreePoint& point, int axis) {
  return axis == 0 ? point.x : axis == 1 ? point.y : point.z;
}

// Ascending with NaN last: the selection needs a strict weak order, and empty item boxes have NaN centres.
bool CentreBefore(double a, double b) {
  if (std::isnan(b)) return !std::isnan(a);
  return a < b;
}

// Ties go to the later axis; extents that are NaN compare as neither larger.
int WidestAxis(const TreeBox& centres) {
  const double ex = centres.max.x - centres.min.x;
  const double ey = centres.max.y - centres.min.y;
  const double ez = centres.max.z - centres.min.z;
  if (ex > ey) return ex > ez ? 0 : 2;
  return ey > ez ? 1 : 2;
}

// The node counts over `items` and over `items` + 1 items: the layout depends on the count alone, since every split
// takes the middle, and both halves of a count are one of the two counts of its half.
std::pair<size_t, size_t> NodeCounts(size_t items) {
  if (items + 1 <= BoxTree::kLeafSize) return {1, 1};
  const auto [half, half_plus_one] = NodeCounts(items / 2);
  if (items % 2 == 0) return {items <= BoxTree::kLeafSize ? 1 : 1 + 2 * half, 1 + half + half_plus_one};
  return {1 + half + half_plus_one, 1 + 2 * half_plus_one};
}

size_t NodeCount(size_t items) {
  return NodeCounts(items).first;
}

// Builds the layout over the items' centres kept in tree order beside their item numbers, so that a split reads and
// moves one contiguous run instead of looking every centre up through the order: the selection makes the same
// comparisons and swaps either way, so the layout is the one an order of plain indices gets.
class TreeBuilder {
 public:
  explicit TreeBuilder(BoxTree& tree) : tree_(tree) {
    const size_t items = tree.boxes.size();
    entries_ = parallel::MappedUnset<Entry>(items);
    parallel::ParallelFor(items, [&](size_t begin, size_t end) {
      for (size_t k = begin; k < end; ++k) {
        const TreeBox& box = tree.boxes[k];
        entries_[k] = {{(box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2, (box.min.z + box.max.z) / 2}, k};
      }
    });
  }

  void Build() {
    tree_.nodes = parallel::MappedUnset<BoxTree::Node>(NodeCount(tree_.boxes.size()));
    Make(0, tree_.boxes.size(), 0);
  }

 private:
  struct Entry {
    TreePoint centre;
    size_t item = 0;
  };

  // Writes the node over entries [first, last) at `index` and its subtrees after it in pre-order; returns how many
  // nodes that is. An inner node's bounds come from its children's, so each item box is read once, by its leaf.
  // The two halves of a large range are built side by side: each subtree's place in the pre-order is known from its
  // item count, so every worker writes its own part of the node array.
  size_t Make(size_t first, size_t last, size_t index) {
    BoxTree::Node& node = tree_.nodes[index];
    node = {TreeBox{}, first, last, 0, 0};
    if (last - first <= BoxTree::kLeafSize) {
      for (size_t k = first; k < last; ++k) tree_.order[k] = entries_[k].item;
      node.bounds = ItemRangeBounds(tree_, first, last);
      return 1;
    }
    const size_t mid = Split(first, last);
    node.left = index + 1;
    size_t right_count = 0;
    if (last - first < parallel::kMinItems) {
      node.right = node.left + Make(first, mid, node.left);
      right_count = Make(mid, last, node.right);
    } else {
      node.right = node.left + NodeCount(mid - first);
      right_count = NodeCount(last - mid);
      parallel::WorkerPool::Shared().Run(2, [&](size_t half) {
        if (half == 0) {
          Make(first, mid, node.left);
        } else {
          Make(mid, last, node.right);
        }
      });
    }
    JoinChildren(node);
    return node.right - index + right_count;
  }

  // Orders entries [first, last) so that the first half holds the items whose centres lie lowest along the axis
  // where the centres spread widest; returns the middle.
  size_t Split(size_t first, size_t last) {
    TreeBox centre_bounds;
    for (size_t k = first; k < last; ++k) centre_bounds.Grow(entries_[k].centre);
    const int axis = WidestAxis(centre_bounds);
    const size_t mid = first + (last - first) / 2;
    const auto begin = entries_.begin();
    std::nth_element(begin + static_cast<ptrdiff_t>(first), begin + static_cast<ptrdiff_t>(mid),
                     begin + static_cast<ptrdiff_t>(last), [axis](const Entry& a, const Entry& b) {
                       return CentreBefore(CentreAlong(a.centre, axis), CentreAlong(b.centre, axis));
                     });
    return mid;
  }

  void JoinChildren(BoxTree::Node& node) const { node.bounds = ChildrenBounds(tree_, node); }

  BoxTree& tree_;
  parallel::UnsetVector<Entry> entries_;  // written whole before the layout is made
};

}  // namespace

void BoxTree::Build(std::vector<cgmath::BBox3<double>> item_boxes) {
  boxes = std::move(item_boxes);
  order.clear();
  parallel::ReserveMapped(order, boxes.size());
  order.resize(boxes.size());
  nodes.clear();
  if (boxes.empty()) return;
  TreeBuilder(*this).Build();
}

void BoxTree::Refit() {
  // Children follow their parent in pre-order, so walking backwards meets every child before its parent.
  for (auto node = nodes.rbegin(); node != nodes.rend(); ++node) {
    node->bounds = node->left == 0 ? ItemRangeBounds(*this, node->first, node->last) : ChildrenBounds(*this, *node);
  }
}

std::vector<size_t> BoxTree::Query(const cgmath::BBox3<double>& box, double tolerance) const {
  const TreeBox query = GrowSearchBox(box, 2 * tolerance);
  return CollectWhere([&](const TreeBox& item) { return SearchBoxesOverlap(item, query); });
}

std::vector<size_t> BoxTree::FindNear(const cgmath::Point3<double>& point, double radius) const {
  return CollectWhere([&](const TreeBox& item) { return PointNearBox(item, point, radius); });
}

std::vector<size_t> BoxTree::FindNearTransformed(const cgmath::Point3<double>& point, double radius,
                                                 const cgmath::Affine3<double>& transform) const {
  return CollectWhere([&](const TreeBox& item) { return PointNearBox(CarryBox(item, transform), point, radius); });
}

}  // namespace geometry
