// A face's texture matrix from the file carried onto the model's default texture axes.
#include "conversion/detail/FaceTexturePlacement.h"

#include <algorithm>
#include <cmath>

#include "model/TextureTransforms.h"

namespace openskp {
namespace {

constexpr double kVerticalNormal = 0.001;
constexpr double kSingularMatrix = 1e-12;

double Dot(const Vec3& a, const cgmath::Vector3<double>& b) {
  return a[0] * b.x + a[1] * b.y + a[2] * b.z;
}

double Determinant(const std::array<double, 9>& m) {
  return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) + m[2] * (m[3] * m[7] - m[4] * m[6]);
}

}  // namespace

SkpTextureAxes SkpTextureAxesOf(const Vec3& n) {
  const double o = std::hypot(n[0], n[1]);
  if (o < kVerticalNormal) return {.u = {n[2] >= 0.0 ? 1.0 : -1.0, 0.0, 0.0}, .v = {0.0, 1.0, 0.0}};
  return {.u = {-n[1] / o, n[0] / o, 0.0}, .v = {-n[0] * n[2] / o, -n[1] * n[2] / o, o}};
}

std::optional<model::UvTransform> SkpFaceTexturePlacement(const std::optional<std::array<double, 9>>& matrix,
                                                          const Vec3& normal) {
  if (!matrix) return std::nullopt;
  // A point of the plane at (a, b) along the model's axes u, v lies at (a, b) G along the file's axes U, V, with
  // G = [u·U u·V; v·U v·V]; the model's placement is the file's matrix followed by G's inverse.
  const SkpTextureAxes file = SkpTextureAxesOf(normal);
  const model::TextureAxes axes = model::MakeAxesForNormal({normal[0], normal[1], normal[2]});
  const double g00 = Dot(file.u, axes.u), g01 = Dot(file.v, axes.u), g10 = Dot(file.u, axes.v),
               g11 = Dot(file.v, axes.v);
  const double g = g00 * g11 - g01 * g10;
  const std::array<double, 4> change = {g11 / g, -g01 / g, -g10 / g, g00 / g};
  const std::array<double, 9>& m = *matrix;
  model::UvTransform placement{};
  for (int row = 0; row < 3; ++row) {
    placement[row * 3 + 0] = m[row * 3] * change[0] + m[row * 3 + 1] * change[2];
    placement[row * 3 + 1] = m[row * 3] * change[1] + m[row * 3 + 1] * change[3];
    placement[row * 3 + 2] = m[row * 3 + 2];
  }
  if (!std::ranges::all_of(placement, [](double value) { return std::isfinite(value); })) return std::nullopt;
  if (!(std::fabs(Determinant(placement)) >= kSingularMatrix)) return std::nullopt;
  return placement;
}

}  // namespace openskp
