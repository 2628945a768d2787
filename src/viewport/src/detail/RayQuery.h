// A bounded ray and its tests against boxes, plain and carried through an occurrence's transform.
#pragma once

#include <cstddef>
#include <limits>
#include <vector>

#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/BBox3.h"
#include "foundation/cgmath/Ray.h"
#include "foundation/geometry/BoxTree.h"

namespace viewport::detail {

// Accepts the ray parameters from 0 to `limit`; the direction need not be unit length.
struct RayQuery {
  cgmath::Ray<double> ray;
  double limit = std::numeric_limits<double>::infinity();
};

// The ray meets the box padded by 1e-7 of the larger of 1 and the box's coordinate magnitude per axis; touching
// counts.
[[nodiscard]] bool RayHitsBox(const RayQuery& query, const cgmath::BBox3<double>& box);
// RayHitsBox of the local box carried to world coordinates (geometry::CarryBox).
[[nodiscard]] bool RayHitsTransformedBox(const cgmath::Affine3<double>& transform, const RayQuery& query,
                                         const cgmath::BBox3<double>& local_box);

// The ascending tree items whose boxes the ray meets, searched in world or in context coordinates; any tree with
// geometry::BoxTree's CollectWhere.
template <typename Tree>
[[nodiscard]] std::vector<size_t> CollectOnRay(const Tree& tree, const RayQuery& query) {
  return tree.CollectWhere([&](const cgmath::BBox3<double>& box) { return RayHitsBox(query, box); });
}
template <typename Tree>
[[nodiscard]] std::vector<size_t> CollectOnRayTransformed(const Tree& tree, const cgmath::Affine3<double>& transform,
                                                          const RayQuery& query) {
  return tree.CollectWhere(
      [&](const cgmath::BBox3<double>& box) { return RayHitsTransformedBox(transform, query, box); });
}

}  // namespace viewport::detail
