// A pick or cast ray: origin and direction.
#pragma once

#include "foundation/cgmath/Point.h"

namespace cgmath {

template <typename T>
struct Ray {
  Point3<T> origin{};
  Vector3<T> direction{};
  friend bool operator==(const Ray&, const Ray&) = default;
};

}  // namespace cgmath
