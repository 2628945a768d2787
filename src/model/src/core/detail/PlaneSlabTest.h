// Conservative tests of boxes against a slab about a plane, for the plane query's tree walk.
#pragma once

#include <algorithm>
#include <cmath>

#include "core/detail/DerivedEntries.h"
#include "core/detail/EntityRecord.h"

namespace model::detail {

// Tests of boxes against the slab of points p with |Dot(p - origin, normal)| <= reach. The offset of a box corner
// from the plane is the sum of one term per axis, each taken at the box's least or greatest coordinate; the slack
// covers the rounding of the exact test, and a NaN anywhere passes, so that the exact test decides.
struct PlaneSlabTest {
  const Point3& origin;
  const Vector3& normal;
  double reach = 0.0;

  struct Terms {
    double low[3];
    double high[3];
    double slack;
  };

  Terms TermsOf(const BBox3& box) const {
    Terms terms{};
    double magnitude = 0.0;
    const auto add = [&](int axis, double n, double min, double max, double o) {
      terms.low[axis] = n * (min - o);
      terms.high[axis] = n * (max - o);
      magnitude += std::max(std::abs(terms.low[axis]), std::abs(terms.high[axis]));
    };
    add(0, normal.x, box.min.x, box.max.x, origin.x);
    add(1, normal.y, box.min.y, box.max.y, origin.y);
    add(2, normal.z, box.min.z, box.max.z, origin.z);
    terms.slack = std::abs(reach) * (1.0 + 1e-9) + 1e-12 * magnitude;
    return terms;
  }

  // Whether some point of the box may lie in the slab.
  bool operator()(const BBox3& box) const { return Reaches(TermsOf(box)); }

  // Whether the box reaches the slab and both ends of one of its diagonals may lie in it: an edge's box has its two
  // ends as opposite corners, so an edge lying in the slab passes, while one that merely crosses it mostly does not.
  bool EdgeMayLieIn(const BBox3& box) const {
    const Terms t = TermsOf(box);
    if (!Reaches(t)) return false;
    const auto near = [&](double x, double y, double z) { return !(std::abs(x + y + z) > t.slack); };
    // Each corner with the least x, as BBox3::Corner numbers them, and the corner opposite it.
    for (const int corner : {0, 2, 4, 6}) {
      const bool y = (corner & 2) != 0;
      const bool z = (corner & 4) != 0;
      if (near(t.low[0], y ? t.high[1] : t.low[1], z ? t.high[2] : t.low[2]) &&
          near(t.high[0], y ? t.low[1] : t.high[1], z ? t.low[2] : t.high[2])) {
        return true;
      }
    }
    return false;
  }

 private:
  static bool Reaches(const Terms& t) {
    double low = 0.0;
    double high = 0.0;
    for (int axis = 0; axis < 3; ++axis) {
      low += std::min(t.low[axis], t.high[axis]);
      high += std::max(t.low[axis], t.high[axis]);
    }
    return !(low > t.slack || high < -t.slack);
  }
};

}  // namespace model::detail
