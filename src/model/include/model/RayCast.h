// The nearest face a ray meets in a drawing context and the contexts nested in it, and the box of a context with
// everything nested in it, both in root coordinates.
#pragma once

#include <expected>
#include <optional>

#include "foundation/cgmath/BBox3.h"
#include "foundation/cgmath/Point.h"
#include "foundation/cgmath/Ray.h"
#include "model/Face.h"
#include "model/InstancePath.h"
#include "model/ModelError.h"

namespace model {

struct RayHit {
  // From the root through the containers that lead to the face, with the face as its leaf.
  InstancePath path;
  Face face;
  // In root coordinates: the ray's origin plus its direction times `distance`.
  cgmath::Point3<double> point;
  // In multiples of the direction's length.
  double distance = 0.0;
};

// Casts `ray` (in root coordinates, whatever context `path` names) at the faces of the path's context and of every
// occurrence nested in it, from either side, and returns the nearest hit strictly in front of the origin and no
// nearer than `min_distance` (in multiples of the direction's length); of faces at the same distance the first met
// wins. Faces and containers on hidden layers are always passed over, hidden ones unless `include_hidden`.
// Code 4 "a ray needs a finite, nonzero direction"; the occurrence walk's error for an unusable path.
[[nodiscard]] std::expected<std::optional<RayHit>, ModelError> CastRay(const InstancePath& path,
                                                                       const cgmath::Ray<double>& ray,
                                                                       bool include_hidden, double min_distance = 0.0);

// The box of every vertex of the path's context and of the contexts nested in it, hidden ones included; absent
// when there is none, and for a path that is not valid or has a leaf.
std::optional<cgmath::BBox3<double>> ContextBounds(const InstancePath& path);

}  // namespace model
