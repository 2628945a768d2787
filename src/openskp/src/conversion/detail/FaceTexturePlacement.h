// A face's texture matrix from the file as the model's texture placement.
#pragma once

#include <array>
#include <optional>

#include "model/TexturePlacement.h"
#include "records/detail/RawGeometry.h"

namespace openskp {

// The file's matrix maps a texture position in inches, as the row vector (u, v, 1), to a point of the face's plane
// along the file's own texture axes of the stored normal n, with o = |(nx, ny)|: U = (-ny, nx, 0) / o and
// V = (-nx nz, -ny nz, o²) / o, or U = (±1, 0, 0) (the sign of nz, + for 0) and V = (0, 1, 0) when o < 0.001.
// The model's placement has the same form along its default axes (model::MakeAxesForNormal), which differ for faces
// facing down and for those a little off vertical: the matrix is carried onto the model's axes, so that every point
// of the face shows the texture position the file gives it. A matrix that is not
// finite, or whose determinant is below 1e-12 in magnitude, places nothing: the face keeps its default projection,
// as the file's own reading takes it.
[[nodiscard]] std::optional<model::UvTransform> SkpFaceTexturePlacement(
    const std::optional<std::array<double, 9>>& matrix, const Vec3& normal);

// The file's texture axes of a stored normal, as above.
struct SkpTextureAxes {
  Vec3 u;
  Vec3 v;
};
[[nodiscard]] SkpTextureAxes SkpTextureAxesOf(const Vec3& normal);

}  // namespace openskp
