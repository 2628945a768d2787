// An axis-aligned square around a screen point and whether projected boxes may reach it.
#pragma once

#include <cstddef>
#include <vector>

#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/BBox3.h"
#include "foundation/cgmath/Point.h"
#include "foundation/geometry/BoxTree.h"
#include "viewport/Projection.h"

namespace viewport::detail {

// Covers centre +- half_size on both axes, bounds included. The answers are conservative: callers measure the
// exact distance afterwards.
struct ScreenSquare {
  const Projection* projection = nullptr;
  cgmath::Point2<float> centre;
  float half_size = 0;  // the caller makes it at least 0

  // The world box, padded by 1e-7 of its diagonal, projects onto the square. A box with some corners behind a
  // perspective eye always reaches it; one with none in front never does.
  [[nodiscard]] bool Overlaps(const cgmath::BBox3<double>& world_box) const;
  // Overlaps of the local box carried to world coordinates (geometry::CarryBox).
  [[nodiscard]] bool OverlapsTransformed(const cgmath::Affine3<double>& transform,
                                         const cgmath::BBox3<double>& local_box) const;
};

// The ascending tree items whose boxes may reach the square, searched in world or in context coordinates; any
// tree with geometry::BoxTree's CollectWhere.
template <typename Tree>
[[nodiscard]] std::vector<size_t> CollectInSquare(const Tree& tree, const ScreenSquare& square) {
  return tree.CollectWhere([&](const cgmath::BBox3<double>& box) { return square.Overlaps(box); });
}
template <typename Tree>
[[nodiscard]] std::vector<size_t> CollectInSquareTransformed(const Tree& tree, const cgmath::Affine3<double>& transform,
                                                             const ScreenSquare& square) {
  return tree.CollectWhere(
      [&](const cgmath::BBox3<double>& box) { return square.OverlapsTransformed(transform, box); });
}

}  // namespace viewport::detail
