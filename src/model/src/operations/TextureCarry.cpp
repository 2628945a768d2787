// Picking up how a texture lies on one face and laying it onto another, so that the image runs on across a
// coplanar neighbour or folds over the line where two planes meet.
#include <cmath>
#include <numbers>

#include "core/detail/TextureMapping.h"
#include "model/TextureTransforms.h"

namespace model {

using detail::ComposeUvTransform;
using detail::PlaneChangeOntoAxes;
using detail::UnitTextureNormal;
namespace {
namespace texture_carry {

using Vector3 = cgmath::Vector3<double>;
using Point3 = cgmath::Point3<double>;
using Affine3 = cgmath::Affine3<double>;

constexpr double kMinSquaredCross = 1e-24;

ModelError CarryError(const char* message) {
  return ModelError(ModelError::kInvalidArgument, message);
}

// The rigid motion that lays the sampled plane onto the target plane (unit normals s and n, d_t the target's
// offset along n): a move along n when the planes are parallel, else the turn about their common line.
Affine3 LayPlaneOnto(const TextureSample& sample, const Vector3& s, const Vector3& n, double target_offset) {
  const Vector3 e = cgmath::Cross(s, n);
  const double y = cgmath::Length(e);
  if (y < 1e-9) {
    return Affine3::Translation(n * (target_offset - cgmath::Dot(cgmath::AsVector(sample.origin), n)));
  }
  // The point of the common line nearest the origin stays put.
  const double sample_offset = cgmath::Dot(s, cgmath::AsVector(sample.origin));
  const Vector3 fixed = (sample_offset * cgmath::Cross(n, e) + target_offset * cgmath::Cross(e, s)) / (y * y);
  const double degrees = std::atan2(y, cgmath::Dot(s, n)) * 180.0 / std::numbers::pi;
  return Affine3::Rotation(cgmath::AsPoint(fixed), e / y, degrees);
}

}  // namespace texture_carry
}  // namespace

TextureSample SampleTextureFrame(const std::optional<UvTransform>& placement, const cgmath::Point3<double>& point,
                                 const cgmath::Vector3<double>& normal, const cgmath::Affine3<double>& to_common) {
  using namespace texture_carry;
  const Vector3 n = UnitTextureNormal(normal);
  const TextureAxes axes = MakeAxesForNormal(n);
  const Point3 o = cgmath::AsPoint(n * cgmath::Dot(n, cgmath::AsVector(point)));
  TextureSample sample;
  sample.origin = to_common(o);
  sample.u = to_common(o + axes.u) - sample.origin;
  sample.v = to_common(o + axes.v) - sample.origin;
  const Vector3 cross = cgmath::Cross(sample.u, sample.v);
  const double squared = cgmath::LengthSquared(cross);
  sample.normal = squared > 0.0 ? cross / std::sqrt(squared) : Vector3{0, 0, 1};
  sample.placement = placement;
  return sample;
}

std::expected<UvTransform, ModelError> CarryTextureOntoFace(const TextureSample& sample,
                                                            const cgmath::Point3<double>& point,
                                                            const cgmath::Vector3<double>& normal,
                                                            const cgmath::Affine3<double>& to_common) {
  using namespace texture_carry;
  const TextureAxes axes = MakeAxesForNormal(normal);
  const Point3 target = to_common(point);
  const Vector3 cross = cgmath::Cross(to_common(point + axes.u) - target, to_common(point + axes.v) - target);
  if (!(cgmath::LengthSquared(cross) >= kMinSquaredCross) ||
      !(cgmath::LengthSquared(sample.normal) >= kMinSquaredCross)) {
    return std::unexpected(CarryError("the face is degenerate"));
  }
  const Vector3 n = cross / cgmath::Length(cross);
  const Vector3 s = sample.normal / cgmath::Length(sample.normal);
  const Affine3 lay = LayPlaneOnto(sample, s, n, cgmath::Dot(n, cgmath::AsVector(target)));
  const Affine3 into_target = to_common.Inverse().Compose(lay);

  const Point3 o = into_target(sample.origin);
  const Vector3 u = into_target(sample.origin + sample.u) - o;
  const Vector3 v = into_target(sample.origin + sample.v) - o;
  const std::optional<UvTransform> carried = ComposeUvTransform(sample.placement, PlaneChangeOntoAxes(o, u, v, axes));
  if (!carried) return std::unexpected(CarryError("the texture can't be carried onto the face"));
  return *carried;
}

}  // namespace model
