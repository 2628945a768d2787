// Classifying the meeting of faces at an edge from their side vectors.
#include "topology/detail/EdgeJunction.h"

#include <cmath>

namespace model::detail {
namespace {

// Sorts an edge by how the side vectors of its faces line up: three sides can form a branch, four
// a crossing. Dot products are compared unscaled, so this threshold acts as a cosine only for
// unit-length sides.
constexpr double kJunctionParallel = 0.999999999;

bool OppositeSides(const Vector3& a, const Vector3& b) {
  return cgmath::Dot(a, b) < -kJunctionParallel;
}

bool NonParallelSides(const Vector3& a, const Vector3& b) {
  return std::abs(cgmath::Dot(a, b)) < kJunctionParallel;
}

}  // namespace

EdgeJunction ClassifyEdgeJunction(std::span<const Vector3> sides, int64_t orientation_sum) {
  if (sides.size() < 3) return EdgeJunction::kUnclassified;
  const Vector3& a = sides[0];
  const Vector3& b = sides[1];
  const Vector3& c = sides[2];
  if (sides.size() == 3) {
    // For example, sides (1,0,0), (0,1,0), (0,-1,0) branch: the last two are opposite and the
    // first is perpendicular to them.
    const bool branch = (OppositeSides(b, c) && NonParallelSides(a, b)) ||
                        (OppositeSides(a, c) && NonParallelSides(b, c)) ||
                        (OppositeSides(a, b) && NonParallelSides(c, a));
    return branch ? EdgeJunction::kBranch : EdgeJunction::kOther;
  }
  // The orientation sum matters only for four sides.
  if (sides.size() > 4 || orientation_sum != 0) return EdgeJunction::kOther;
  const Vector3& d = sides[3];
  // The first pairing whose first pair is opposite decides.
  bool crossing = false;
  if (OppositeSides(a, b)) {
    // If a and b are opposite but c and d are not, no other pairing is tried.
    crossing = OppositeSides(c, d) && NonParallelSides(a, c);
  } else if (OppositeSides(a, c)) {
    crossing = OppositeSides(b, d) && NonParallelSides(a, b);
  } else if (OppositeSides(a, d)) {
    crossing = OppositeSides(b, c) && NonParallelSides(a, b);
  }
  return crossing ? EdgeJunction::kCrossing : EdgeJunction::kOther;
}

}  // namespace model::detail
