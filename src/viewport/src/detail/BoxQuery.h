// Overlap of world boxes with a relative tolerance, plain and carried through an occurrence's transform.
#pragma once

#include <cstddef>
#include <vector>

#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/BBox3.h"
#include "foundation/geometry/BoxTree.h"

namespace viewport::detail {

// Per axis, b.min <= a.max + tol and a.min <= b.max + tol with tol = 1e-9 (extent of a + 1 + extent of b):
// touching boxes overlap. An empty box overlaps nothing.
[[nodiscard]] bool BoxesOverlap(const cgmath::BBox3<double>& a, const cgmath::BBox3<double>& b);
// BoxesOverlap of the local box carried to world coordinates (geometry::CarryBox) and the world box.
[[nodiscard]] bool BoxOverlapsTransformedBox(const cgmath::Affine3<double>& transform,
                                             const cgmath::BBox3<double>& world_box,
                                             const cgmath::BBox3<double>& local_box);

// The ascending tree items whose boxes overlap the world box, searched in world or in context coordinates; any
// tree with geometry::BoxTree's CollectWhere.
template <typename Tree>
[[nodiscard]] std::vector<size_t> CollectInBox(const Tree& tree, const cgmath::BBox3<double>& box) {
  return tree.CollectWhere([&](const cgmath::BBox3<double>& item) { return BoxesOverlap(item, box); });
}
template <typename Tree>
[[nodiscard]] std::vector<size_t> CollectInBoxTransformed(const Tree& tree, const cgmath::Affine3<double>& transform,
                                                          const cgmath::BBox3<double>& world_box) {
  return tree.CollectWhere(
      [&](const cgmath::BBox3<double>& item) { return BoxOverlapsTransformedBox(transform, world_box, item); });
}

}  // namespace viewport::detail
