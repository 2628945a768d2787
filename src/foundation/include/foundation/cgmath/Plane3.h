// A plane as a point on it and its normal.
#pragma once

#include "foundation/cgmath/Point.h"

namespace cgmath {

template <typename T>
struct Plane3 {
  Point3<T> point{};
  Vector3<T> normal{};
  friend bool operator==(const Plane3&, const Plane3&) = default;
};

}  // namespace cgmath
