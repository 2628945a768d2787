// A static bounding-box tree over a list of boxes, answering which of them overlap a query box.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/BBox3.h"
#include "foundation/parallel/UnsetVector.h"

namespace geometry {

// Built once from a complete list; item boxes changed in place afterwards take effect through Refit. Other descents
// walk the same layout: node 0 is the root whenever there is an item, nodes are stored in pre-order, a leaf has left ==
// 0 (the root is never a child) and covers the items order[first] to order[last - 1].
struct BoxTree {
  static constexpr size_t kLeafSize = 8;

  struct Node {
    // Encloses both corners of every item box in the node's range. A NaN coordinate of an item stays in it, so that
    // no query can rule the node out on that axis.
    cgmath::BBox3<double> bounds;
    size_t first = 0;
    size_t last = 0;
    size_t left = 0;
    size_t right = 0;
  };

  std::vector<cgmath::BBox3<double>> boxes;  // the items in the caller's order: an item's index is its position
  std::vector<size_t> order;                 // a permutation of the item indices; each node covers a range of it
  // Build writes every node, side by side for many items, so the list is not filled first.
  parallel::UnsetVector<Node> nodes;

  // Replaces the whole content. Leaves hold at most kLeafSize items; an inner node splits its range at the middle,
  // by the item centres along the axis on which they spread widest.
  void Build(std::vector<cgmath::BBox3<double>> item_boxes);
  // Brings every node's bounds to the current item boxes, keeping the layout: cheap for a few changed boxes, at
  // the price of looser nodes the further they moved.
  void Refit();

  // The ascending indices of the items whose box overlaps `box` grown by twice `tolerance` on every side (callers
  // pass the kernel's 1e-9 and so grow by 2e-9). Each axis of the grown box is read in order, so an inverted box
  // spans from its smaller to its larger coordinate: the empty box covers all space. Overlap is closed (touching
  // boxes overlap) and a comparison with a NaN never separates, so a caller that tests candidates exactly is never
  // denied one.
  [[nodiscard]] std::vector<size_t> Query(const cgmath::BBox3<double>& box, double tolerance = 0.0) const;

  // The ascending indices of the items whose box `point` reaches (PointNearBox with `radius`).
  [[nodiscard]] std::vector<size_t> FindNear(const cgmath::Point3<double>& point, double radius) const;
  // The same for a tree whose boxes lie in a frame that `transform` carries to the point's: every node and item box
  // is carried (CarryBox) before it is reached or not.
  [[nodiscard]] std::vector<size_t> FindNearTransformed(const cgmath::Point3<double>& point, double radius,
                                                        const cgmath::Affine3<double>& transform) const;

  // The walk every search shares: depth first from the root with an explicit stack, the first child before the
  // second, entering the nodes whose bounds pass `passes` and keeping the items of their leaves whose own box
  // passes. Returns the kept indices ascending.
  template <typename BoxTest>
  [[nodiscard]] std::vector<size_t> CollectWhere(const BoxTest& passes) const {
    std::vector<size_t> found;
    if (nodes.empty()) return found;
    std::vector<size_t> pending{0};
    while (!pending.empty()) {
      const Node& node = nodes[pending.back()];
      pending.pop_back();
      if (!passes(node.bounds)) continue;
      if (node.left == 0) {
        for (size_t k = node.first; k < node.last; ++k) {
          if (passes(boxes[order[k]])) found.push_back(order[k]);
        }
      } else {
        pending.push_back(node.right);
        pending.push_back(node.left);
      }
    }
    std::ranges::sort(found);
    return found;
  }
};

}  // namespace geometry
