// The edges of a box that lie along a plane, for searches that want only those out of a large box.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/cgmath/BBox3.h"
#include "foundation/cgmath/Point.h"
#include "model/Id.h"

namespace model::detail {

class ModelState;

// ModelState::EdgesInBox's edges whose two end points p each satisfy |Dot(p - origin, normal)| <= reach, ascending,
// found through the context's edge tree, which passes over the nodes that do not reach the plane's slab. On the
// owning thread only, like the other queries.
[[nodiscard]] std::vector<EntityId> EdgesInBoxAlongPlane(ModelState& state, uint64_t context,
                                                         const cgmath::BBox3<double>& box,
                                                         const cgmath::Point3<double>& origin,
                                                         const cgmath::Vector3<double>& normal, double reach);

}  // namespace model::detail
