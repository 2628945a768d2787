// Classifying the meeting of faces at an edge from their side vectors.
#include "topology/detail/EdgeJunction.h"

#include <cmath>

namespace model::detail {
namespace {

constexpr double kJunctionParallel = 0.999999999;

bool Opposite(const Vector3& a, const Vector3& b) {
  return cgmath::Dot(a, b) < -kJunctionParallel;
}

bool NotParallel(const Vector3& a, const Vector3& b) {
  return std::abs(cgmath::Dot(a, b)) < kJunctionParallel;
}

}  // namespace

EdgeJunction ClassifyEdgeJunction(std::span<const Vector3> sides, int64_t orientation_sum) {
  if (sides.size() < 3) return EdgeJunction::kUnclassified;
  const Vector3& a = sides[0];
  const Vector3& b = sides[1];
  const Vector3& c = sides[2];
  if (sides.size() == 3) {
    const bool branch = (Opposite(b, c) && NotParallel(a, b)) || (Opposite(a, c) && NotParallel(b, c)) ||
                        (Opposite(a, b) && NotParallel(c, a));
    return branch ? EdgeJunction::kBranch : EdgeJunction::kOther;
  }
  if (sides.size() > 4 || orientation_sum != 0) return EdgeJunction::kOther;
  const Vector3& d = sides[3];
  // The first pairing whose first pair is opposite decides.
  bool crossing = false;
  if (Opposite(a, b)) {
    crossing = Opposite(c, d) && NotParallel(a, c);
  } else if (Opposite(a, c)) {
    crossing = Opposite(b, d) && NotParallel(a, b);
  } else if (Opposite(a, d)) {
    crossing = Opposite(b, c) && NotParallel(a, b);
  }
  return crossing ? EdgeJunction::kCrossing : EdgeJunction::kOther;
}

}  // namespace model::detail
