// Least-squares displacements for plane constraints, by a Jacobi eigen-decomposition of the 3 × 3 normal matrix.
#include "extrusion/detail/PlaneConstraints.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "core/detail/PlanarPolygon.h"

namespace model::detail::extrusion {

namespace {

using Matrix3 = std::array<std::array<double, 3>, 3>;

// The sweep count is only a cap; the loop ends sooner once the off-diagonal entries have all but
// vanished. The eigenvalue cutoff is relative to the largest eigenvalue, not absolute.
constexpr int kMaxSweeps = 32;
constexpr double kOffDiagonalZero = 1e-30;
constexpr double kSkippedEntry = 1e-300;
constexpr double kEigenvalueCutoff = 1e-8;

double Component(const Vector3& v, size_t i) {
  return i == 0 ? v.x : i == 1 ? v.y : v.z;
}

// Rotates the pair (p, q) of the symmetric matrix so that its entry a[p][q] becomes zero, and accumulates the
// rotation in the columns of `vectors`.
void Rotate(Matrix3& a, Matrix3& vectors, size_t p, size_t q) {
  // Divides by a[p][q], so the caller must skip entries that are zero or nearly so.
  const double theta = (a[q][q] - a[p][p]) / (2 * a[p][q]);
  const double sign = theta >= 0 ? 1.0 : -1.0;
  // The smaller of the two possible tangents, at most 1 in size. With both diagonal entries 1 and
  // a[p][q] = 0.5, theta is 0 and t is 1, and the diagonal becomes 0.5 and 1.5.
  const double t = sign / (std::abs(theta) + std::sqrt(theta * theta + 1));
  const double c = 1 / std::sqrt(t * t + 1);
  const double s = t * c;
  const double apq = a[p][q];
  a[p][p] -= t * apq;
  a[q][q] += t * apq;
  a[p][q] = a[q][p] = 0;
  for (size_t r = 0; r < 3; ++r) {
    if (r != p && r != q) {
      const double arp = a[r][p];
      const double arq = a[r][q];
      a[r][p] = a[p][r] = c * arp - s * arq;
      a[r][q] = a[q][r] = s * arp + c * arq;
    }
    const double vrp = vectors[r][p];
    const double vrq = vectors[r][q];
    vectors[r][p] = c * vrp - s * vrq;
    vectors[r][q] = s * vrp + c * vrq;
  }
}

}  // namespace

// Compares normals only: of parallel planes the first one listed stays, whatever the offsets.
// Opposite normals count as distinct.
void AppendDistinctPlane(std::vector<PlaneConstraint>& constraints, const PlaneConstraint& constraint) {
  const bool listed = std::ranges::any_of(
      constraints, [&](const PlaneConstraint& c) { return Dot(c.normal, constraint.normal) >= kParallelNormalDot; });
  if (!listed) constraints.push_back(constraint);
}

// Builds the sums of n·nᵀ and offset·n and solves them through eigenvectors, which gives the
// shortest of the best solutions. A single plane with normal (0, 0, 1) and offset 2 yields (0, 0,
// 2); no planes yield zero.
Vector3 LeastSquaresPoint(const std::vector<PlaneConstraint>& constraints) {
  Matrix3 a{};
  std::array<double, 3> b{};
  for (const PlaneConstraint& constraint : constraints) {
    for (size_t i = 0; i < 3; ++i) {
      b[i] += constraint.offset * Component(constraint.normal, i);
      for (size_t j = 0; j < 3; ++j) a[i][j] += Component(constraint.normal, i) * Component(constraint.normal, j);
    }
  }
  Matrix3 vectors{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  constexpr std::array<std::pair<size_t, size_t>, 3> kPairs{{{0, 1}, {0, 2}, {1, 2}}};
  for (int sweep = 0; sweep < kMaxSweeps; ++sweep) {
    if (std::abs(a[0][1]) + std::abs(a[0][2]) + std::abs(a[1][2]) <= kOffDiagonalZero) break;
    for (const auto& [p, q] : kPairs) {
      if (std::abs(a[p][q]) > kSkippedEntry) Rotate(a, vectors, p, q);
    }
  }
  const double cutoff = kEigenvalueCutoff * std::max({a[0][0], a[1][1], a[2][2]});
  Vector3 x{0, 0, 0};
  for (size_t i = 0; i < 3; ++i) {
    const double eigenvalue = a[i][i];
    // No plane fixes this direction, so the point does not move along it; dividing by the tiny
    // eigenvalue would blow up the result.
    if (eigenvalue <= cutoff) continue;
    const Vector3 v{vectors[0][i], vectors[1][i], vectors[2][i]};
    x += v * ((v.x * b[0] + v.y * b[1] + v.z * b[2]) / eigenvalue);
  }
  return x;
}

// Moved planes come first in the joint list, so a neighbour parallel to one of them is dropped.
// With moved normal (0, 0, 1) at offset 1 and neighbour (0.6, 0, 0.8) at offset 0, the vertex
// slides along the neighbour to (-4/3, 0, 1).
std::optional<Vector3> SolveDisplacement(const std::vector<PlaneConstraint>& moved,
                                         const std::vector<PlaneConstraint>& neighbours, double distance) {
  Vector3 x = LeastSquaresPoint(moved);
  if (!neighbours.empty()) {
    std::vector<PlaneConstraint> all = moved;
    for (const PlaneConstraint& neighbour : neighbours) AppendDistinctPlane(all, neighbour);
    const Vector3 joint = LeastSquaresPoint(all);
    // Too many planes leave only a compromise that may miss them all; then the neighbours are
    // ignored and the solution for the moved planes stands.
    const bool meets_all = std::ranges::all_of(
        all, [&](const PlaneConstraint& c) { return std::abs(Dot(c.normal, joint) - c.offset) <= kPlanarTolerance; });
    if (meets_all) x = joint;
  }
  // Finiteness is tested first because a NaN length would pass the comparison. Two opposite moved
  // normals, each with offset 1, cancel to a zero displacement and are refused here.
  if (!cgmath::IsFinite(x) || Length(x) < 0.5 * std::abs(distance)) return std::nullopt;
  return x;
}

}  // namespace model::detail::extrusion
