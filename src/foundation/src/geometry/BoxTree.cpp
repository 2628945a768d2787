// A static bounding-box tree over a list of boxes, answering which of them overlap a query box.
#include "foundation/geometry/BoxTree.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

#include "foundation/geometry/SearchBox.h"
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

// Nodes over `items` items: the layout depends on the count alone, since every split takes the middle.
size_t NodeCount(size_t items) {
  return items <= BoxTree::kLeafSize ? 1 : 1 + NodeCount(items / 2) + NodeCount(items - items / 2);
}

class TreeBuilder {
 public:
  explicit TreeBuilder(BoxTree& tree) : tree_(tree) {
    centres_.reserve(tree.boxes.size());
    for (const TreeBox& box : tree.boxes) {
      centres_.push_back({(box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2, (box.min.z + box.max.z) / 2});
    }
  }

  // Large trees build their top levels here and the subtrees below them side by side: each subtree's place in
  // the pre-order is known from its item count, so every worker writes its own part of the node array.
  void Build() {
    const size_t items = tree_.boxes.size();
    tree_.nodes.resize(NodeCount(items));
    if (items < parallel::kMinItems) {
      Make(0, items, 0);
      return;
    }
    std::vector<Subtree> subtrees;
    std::vector<size_t> top_nodes;
    MakeTop({0, items, 0}, kParallelDepth, subtrees, top_nodes);
    parallel::WorkerPool::Shared().Run(subtrees.size(),
                                       [&](size_t i) { Make(subtrees[i].first, subtrees[i].last, subtrees[i].index); });
    // Children follow their parent in pre-order, so the deepest top nodes come last.
    for (auto index = top_nodes.rbegin(); index != top_nodes.rend(); ++index) JoinChildren(tree_.nodes[*index]);
  }

 private:
  // Below this many levels of the top, each subtree is one task: 16 tasks share out well over the workers.
  static constexpr int kParallelDepth = 4;

  struct Subtree {
    size_t first = 0;
    size_t last = 0;
    size_t index = 0;
  };

  // Writes the node over order[first, last) at `index` and its subtrees after it in pre-order; returns how many
  // nodes that is. An inner node's bounds come from its children's, so each item box is read once, by its leaf.
  size_t Make(size_t first, size_t last, size_t index) {
    BoxTree::Node& node = tree_.nodes[index];
    node = {TreeBox{}, first, last, 0, 0};
    if (last - first <= BoxTree::kLeafSize) {
      node.bounds = ItemRangeBounds(tree_, first, last);
      return 1;
    }
    const size_t mid = Split(first, last);
    node.left = index + 1;
    node.right = node.left + Make(first, mid, node.left);
    const size_t right_count = Make(mid, last, node.right);
    JoinChildren(node);
    return node.right - index + right_count;
  }

  // The upper `depth` levels of inner nodes without their bounds; the subtrees below them are left to tasks.
  void MakeTop(const Subtree& range, int depth, std::vector<Subtree>& subtrees, std::vector<size_t>& top_nodes) {
    if (depth == 0 || range.last - range.first <= BoxTree::kLeafSize) {
      subtrees.push_back(range);
      return;
    }
    const size_t mid = Split(range.first, range.last);
    const size_t left = range.index + 1;
    const size_t right = left + NodeCount(mid - range.first);
    tree_.nodes[range.index] = {TreeBox{}, range.first, range.last, left, right};
    top_nodes.push_back(range.index);
    MakeTop({range.first, mid, left}, depth - 1, subtrees, top_nodes);
    MakeTop({mid, range.last, right}, depth - 1, subtrees, top_nodes);
  }

  // Orders order[first, last) so that its first half holds the items whose centres lie lowest along the axis where
  // the centres spread widest; returns the middle.
  size_t Split(size_t first, size_t last) {
    TreeBox centre_bounds;
    for (size_t k = first; k < last; ++k) centre_bounds.Grow(centres_[tree_.order[k]]);
    const int axis = WidestAxis(centre_bounds);
    const size_t mid = first + (last - first) / 2;
    const auto begin = tree_.order.begin();
    std::nth_element(begin + static_cast<ptrdiff_t>(first), begin + static_cast<ptrdiff_t>(mid),
                     begin + static_cast<ptrdiff_t>(last), [&](size_t a, size_t b) {
                       return CentreBefore(CentreAlong(centres_[a], axis), CentreAlong(centres_[b], axis));
                     });
    return mid;
  }

  void JoinChildren(BoxTree::Node& node) const { node.bounds = ChildrenBounds(tree_, node); }

  BoxTree& tree_;
  std::vector<TreePoint> centres_;
};

}  // namespace

void BoxTree::Build(std::vector<cgmath::BBox3<double>> item_boxes) {
  boxes = std::move(item_boxes);
  order.resize(boxes.size());
  std::iota(order.begin(), order.end(), size_t{0});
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
