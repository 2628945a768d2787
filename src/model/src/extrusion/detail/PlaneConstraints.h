// Displacements that offset planes: the linear conditions normal · x = offset on a vertex's movement, and their
// least-squares solution.
#pragma once

#include <optional>
#include <vector>

#include "core/detail/EntityRecord.h"

namespace model::detail::extrusion {

struct PlaneConstraint {
  Vector3 normal;  // unit length
  double offset = 0.0;
};

// Appends the constraint unless one already listed has a normal within kParallelNormalDot of its normal (pointing
// the same way); the offsets play no part.
void AppendDistinctPlane(std::vector<PlaneConstraint>& constraints, const PlaneConstraint& constraint);

// The minimum-norm least-squares solution: the normal matrix diagonalised by cyclic Jacobi rotations, directions
// whose eigenvalue is at most 1e-8 times the largest left out. Zero without constraints.
[[nodiscard]] Vector3 LeastSquaresPoint(const std::vector<PlaneConstraint>& constraints);

// The displacement of a vertex of moved faces: the solution of the moved faces' planes together with the
// neighbours' when it meets every one of them within 1e-9, else of the moved faces' alone. Nothing when that is
// not finite or shorter than half the distance: the moved faces fold back onto each other there.
[[nodiscard]] std::optional<Vector3> SolveDisplacement(const std::vector<PlaneConstraint>& moved,
                                                       const std::vector<PlaneConstraint>& neighbours, double distance);

}  // namespace model::detail::extrusion
