// A static bounding-box tree over a list of boxes, answering which of them overlap a query box.
#include "foundation/geometry/BoxTree.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

#include "foundation/geometry/SearchBox.h"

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

class TreeBuilder {
 public:
  explicit TreeBuilder(BoxTree& tree) : tree_(tree) {
    centres_.reserve(tree.boxes.size());
    for (const TreeBox& box : tree.boxes) {
      centres_.push_back({(box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2, (box.min.z + box.max.z) / 2});
    }
  }

  // Appends the node over order[first, last) and, below it, its subtrees; returns its index. An inner node's bounds
  // come from its children's, so each item box is read once, by its leaf.
  size_t Make(size_t first, size_t last) {
    const size_t index = tree_.nodes.size();
    tree_.nodes.push_back({TreeBox{}, first, last, 0, 0});
    if (last - first <= BoxTree::kLeafSize) {
      TreeBox& bounds = tree_.nodes[index].bounds;
      for (size_t k = first; k < last; ++k) {
        ReachTreeBounds(bounds, tree_.boxes[tree_.order[k]].min);
        ReachTreeBounds(bounds, tree_.boxes[tree_.order[k]].max);
      }
      return index;
    }

    TreeBox centre_bounds;
    for (size_t k = first; k < last; ++k) centre_bounds.Grow(centres_[tree_.order[k]]);
    const int axis = WidestAxis(centre_bounds);
    const size_t mid = first + (last - first) / 2;
    const auto begin = tree_.order.begin();
    std::nth_element(begin + static_cast<ptrdiff_t>(first), begin + static_cast<ptrdiff_t>(mid),
                     begin + static_cast<ptrdiff_t>(last), [&](size_t a, size_t b) {
                       return CentreBefore(CentreAlong(centres_[a], axis), CentreAlong(centres_[b], axis));
                     });
    // The vector grows during the recursion, so the node is addressed by index afterwards.
    const size_t left = Make(first, mid);
    const size_t right = Make(mid, last);
    BoxTree::Node& node = tree_.nodes[index];
    node.left = left;
    node.right = right;
    for (const size_t child : {left, right}) {
      ReachTreeBounds(node.bounds, tree_.nodes[child].bounds.min);
      ReachTreeBounds(node.bounds, tree_.nodes[child].bounds.max);
    }
    return index;
  }

 private:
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
  // Below an inner node a leaf holds at least kLeafSize / 2 items, so there are fewer than 2n / 4 nodes.
  nodes.reserve(2 * (boxes.size() / (kLeafSize / 2)) + 1);
  TreeBuilder(*this).Make(0, boxes.size());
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
