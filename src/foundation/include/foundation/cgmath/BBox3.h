// Axis-aligned box: built from two corners, or grown point by point from the empty accumulator.
#pragma once

#include <algorithm>
#include <limits>

#include "foundation/cgmath/Point.h"

namespace cgmath {

template <typename T>
struct BBox3 {
  Point3<T> min{std::numeric_limits<T>::infinity(), std::numeric_limits<T>::infinity(),
                std::numeric_limits<T>::infinity()};
  Point3<T> max{-std::numeric_limits<T>::infinity(), -std::numeric_limits<T>::infinity(),
                -std::numeric_limits<T>::infinity()};
  friend bool operator==(const BBox3&, const BBox3&) = default;

  // The empty accumulator: every point grown into it becomes both corners.
  static BBox3 Empty() { return {}; }

  static BBox3 FromCorners(const Point3<T>& a, const Point3<T>& b) {
    return {{std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)},
            {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}};
  }

  // Corner `index` (0 to 7) takes max on x for bit 0, on y for bit 1 and on z for bit 2, min otherwise.
  Point3<T> Corner(int index) const {
    return {(index & 1) ? max.x : min.x, (index & 2) ? max.y : min.y, (index & 4) ? max.z : min.z};
  }

  // The largest distance of a corner from the origin: the radius of the origin-centred sphere around the box.
  T FarthestCornerFromOrigin() const {
    T farthest = 0;
    for (int corner = 0; corner < 8; ++corner) farthest = std::max(farthest, Length(AsVector(Corner(corner))));
    return farthest;
  }

  bool IsEmpty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }

  void Grow(const Point3<T>& p) {
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
  }
  void Grow(const BBox3& b) {
    Grow(b.min);
    Grow(b.max);
  }

  bool Contains(const Point3<T>& p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
  }
  bool Intersects(const BBox3& b) const {
    return min.x <= b.max.x && b.min.x <= max.x && min.y <= b.max.y && b.min.y <= max.y && min.z <= b.max.z &&
           b.min.z <= max.z;
  }
};

}  // namespace cgmath
