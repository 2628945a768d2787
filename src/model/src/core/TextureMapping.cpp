// Texture placement math: the default texture axes of a plane, evaluating a placement in both directions, the
// tests that recognise special placements, and carrying a placement through a transformation.
#include "core/detail/TextureMapping.h"

#include <algorithm>
#include <cmath>

namespace model {

using detail::IsInvertibleUvTransform;
using detail::kMetresPerInch;
using detail::UnitTextureNormal;
namespace {
namespace texture_mapping {

using Vector3 = cgmath::Vector3<double>;
using Point3 = cgmath::Point3<double>;
using Point2 = cgmath::Point2<double>;

// An absolute bound, not one relative to the entries: the identity scaled by 1e-6 has determinant
// 1e-18 and counts as not invertible.
constexpr double kMinDeterminant = 1e-15;
// Smallest size of the homogeneous weight w that the code here will divide by.
constexpr double kMinWeight = 1e-12;

double Determinant(const UvTransform& a) {
  return a[0] * (a[4] * a[8] - a[7] * a[5]) - a[1] * (a[3] * a[8] - a[5] * a[6]) + a[2] * (a[3] * a[7] - a[4] * a[6]);
}

bool AllFinite(const UvTransform& m) {
  return std::all_of(m.begin(), m.end(), [](double x) { return std::isfinite(x); });
}

// Callers test IsInvertibleUvTransform first.
UvTransform Inverse(const UvTransform& a) {
  // The result is the adjugate divided by the determinant, with entries in row order like the
  // input.
  const double inv = 1.0 / Determinant(a);
  return {(a[4] * a[8] - a[5] * a[7]) * inv, (a[2] * a[7] - a[1] * a[8]) * inv, (a[1] * a[5] - a[2] * a[4]) * inv,
          (a[5] * a[6] - a[3] * a[8]) * inv, (a[0] * a[8] - a[2] * a[6]) * inv, (a[2] * a[3] - a[0] * a[5]) * inv,
          (a[3] * a[7] - a[4] * a[6]) * inv, (a[1] * a[6] - a[0] * a[7]) * inv, (a[0] * a[4] - a[1] * a[3]) * inv};
}

// (x, y, w) = (u, v, 1) m.
Vector3 Apply(const Point2& p, const UvTransform& m) {
  // The point is a row vector on the left, so the offset sits in m[6] and m[7] and the perspective
  // terms in m[2] and m[5]. The result is not yet divided by w; callers test w first.
  return {p.x * m[0] + p.y * m[3] + m[6], p.x * m[1] + p.y * m[4] + m[7], p.x * m[2] + p.y * m[5] + m[8]};
}

// Along the default axes, in metres.
Point2 PlaneMetres(const Point3& p, const TextureAxes& axes) {
  const Vector3 v = cgmath::AsVector(p);
  return {cgmath::Dot(v, axes.u), cgmath::Dot(v, axes.v)};
}

// (u, v, 1) M^-1 at a point's plane coordinates in inches; absent when the placement cannot be inverted.
std::optional<Vector3> InverseImage(const Point2& plane_metres, const UvTransform& m) {
  if (!IsInvertibleUvTransform(m)) return std::nullopt;
  // Placements hold their offsets in inches, so the metres are converted before the matrix is
  // applied.
  return Apply(plane_metres * (1.0 / kMetresPerInch), Inverse(m));
}

}  // namespace texture_mapping
}  // namespace

using texture_mapping::Point2;
using texture_mapping::Point3;
using texture_mapping::Vector3;

Vector3 detail::UnitTextureNormal(const Vector3& normal) {
  const double length = cgmath::Length(normal);
  // A zero, infinite or NaN normal becomes straight up, so callers can rely on a unit vector.
  if (!std::isfinite(length) || length == 0.0) return {0, 0, 1};
  return normal / length;
}

// u is horizontal and v is the normal crossed with u, so both lie in the plane. The normal (0, -1,
// 0) gives u = (1, 0, 0) and v = (0, 0, 1).
TextureAxes MakeAxesForNormal(const Vector3& normal) {
  const Vector3 n = UnitTextureNormal(normal);
  Vector3 u{-n.y, n.x, 0};
  const double length = cgmath::Length(u);
  // A normal that is almost vertical leaves no usable horizontal direction, and dividing by its
  // tiny length would magnify rounding noise, so u is set to the x axis.
  u = length <= 1e-9 ? Vector3{1, 0, 0} : u / length;
  return {u, cgmath::Cross(n, u)};
}

Point2 detail::PlaneInches(const Point3& point, const TextureAxes& axes) {
  return texture_mapping::PlaneMetres(point, axes) * (1.0 / kMetresPerInch);
}

// With points as row vectors the product applies a first and b second; swapping the arguments
// changes the mapping.
UvTransform detail::MultiplyUvTransforms(const UvTransform& a, const UvTransform& b) {
  UvTransform r{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      r[i * 3 + j] = a[i * 3] * b[j] + a[i * 3 + 1] * b[3 + j] + a[i * 3 + 2] * b[6 + j];
    }
  }
  return r;
}

// Finite entries can still overflow in the determinant, so it is tested as well as the entries.
bool detail::IsInvertibleUvTransform(const UvTransform& m) {
  const double det = texture_mapping::Determinant(m);
  return texture_mapping::AllFinite(m) && std::isfinite(det) && std::fabs(det) >= texture_mapping::kMinDeterminant;
}

// With m[2] and m[5] near zero, w is m[8] at every point, so the division by w becomes one
// constant scale.
bool HasNoUvPerspective(const UvTransform& m) {
  using texture_mapping::kMinWeight;
  return std::fabs(m[2]) < kMinWeight && std::fabs(m[5]) < kMinWeight && std::fabs(m[8]) > kMinWeight;
}

// Entries are compared after division by m[8], because a common factor does not change the
// mapping: twice the identity still counts. The offsets m[6] and m[7] are in inches and get a
// wider tolerance, about a millionth of a metre.
bool IsIdentityUvTransform(const UvTransform& m) {
  // Written as a negated comparison so that a NaN weight also returns false.
  if (!(std::fabs(m[8]) >= texture_mapping::kMinWeight)) return false;
  const auto near = [&](double value, double target, double tolerance) {
    return std::fabs(value / m[8] - target) <= tolerance;
  };
  return near(m[0], 1, 1e-9) && near(m[4], 1, 1e-9) && near(m[8], 1, 1e-9) && near(m[1], 0, 1e-9) &&
         near(m[2], 0, 1e-9) && near(m[3], 0, 1e-9) && near(m[5], 0, 1e-9) && near(m[6], 0, 4e-5) &&
         near(m[7], 0, 4e-5);
}

Point2 ComputeTextureCoordinates(const Point3& point, const Vector3& normal,
                                 const std::optional<UvTransform>& placement) {
  return ComputeTextureCoordinatesWithAxes(point, MakeAxesForNormal(normal), placement);
}

// A placement maps texture positions to the plane, so a point is read back through its inverse.
// One that scales by 2 puts a point 1 m along u at 0.5 m, and the texture appears twice as large.
// The result is in metres. Without a placement, or where it has no inverse or usable weight, the
// plain plane coordinates are returned.
Point2 ComputeTextureCoordinatesWithAxes(const Point3& point, const TextureAxes& axes,
                                         const std::optional<UvTransform>& placement) {
  const Point2 st = texture_mapping::PlaneMetres(point, axes);
  if (!placement) return st;
  const std::optional<Vector3> h = texture_mapping::InverseImage(st, *placement);
  if (!h || !(std::fabs(h->z) >= texture_mapping::kMinWeight)) return st;
  return {h->x / h->z * kMetresPerInch, h->y / h->z * kMetresPerInch};
}

Point2 ComputeTextureUV(const Point3& point, const Vector3& normal, TextureSize size,
                        const std::optional<UvTransform>& placement) {
  return ComputeTextureUVWithAxes(point, MakeAxesForNormal(normal), size, placement);
}

Point2 ComputeTextureUVWithAxes(const Point3& point, const TextureAxes& axes, TextureSize size,
                                const std::optional<UvTransform>& placement) {
  const Point2 position = ComputeTextureCoordinatesWithAxes(point, axes, placement);
  // One texture width is 1 in u: 3 m along a texture 2 m wide gives 1.5. The values are not
  // wrapped into 0 to 1.
  return {position.x / size.width, position.y / size.height};
}

// Goes the opposite way to ComputeTextureCoordinates and so applies the placement itself, without
// an inverse. The answer is absent where the weight vanishes, since such a position lies at
// infinity on the plane.
std::optional<Point3> PointForTextureCoordinates(const Point2& position, const Point3& on_plane, const Vector3& normal,
                                                 const std::optional<UvTransform>& placement) {
  Point2 st = position;
  if (placement) {
    const Vector3 h = texture_mapping::Apply(position * (1.0 / kMetresPerInch), *placement);
    if (!(std::fabs(h.z) >= texture_mapping::kMinWeight)) return std::nullopt;
    st = {h.x / h.z * kMetresPerInch, h.y / h.z * kMetresPerInch};
  }
  const Vector3 n = UnitTextureNormal(normal);
  const TextureAxes axes = MakeAxesForNormal(n);
  // The first term is the plane's point nearest the model origin. Both axes measure 0 there, so
  // adding st along them gives back the wanted plane coordinates.
  return cgmath::AsPoint(n * cgmath::Dot(cgmath::AsVector(on_plane), n) + axes.u * st.x + axes.v * st.y);
}

// The w that ComputeTextureCoordinates divides by at this point, with its sign kept. It is 1 where
// there is no perspective or no usable weight.
double detail::TexturePerspectiveWeight(const Point3& point, const Vector3& normal,
                                        const std::optional<UvTransform>& placement) {
  if (!placement || HasNoUvPerspective(*placement)) return 1.0;
  const std::optional<Vector3> h =
      texture_mapping::InverseImage(texture_mapping::PlaneMetres(point, MakeAxesForNormal(normal)), *placement);
  if (!h || !std::isfinite(h->z) || !(std::fabs(h->z) > texture_mapping::kMinWeight)) return 1.0;
  return h->z;
}

// The rows are the images of u, v and the origin, measured along the new axes. The first two are
// plain ratios and the origin row is in inches, as placements expect. Any part that points out of
// the axes' plane is dropped.
UvTransform detail::PlaneChangeOntoAxes(const Point3& origin, const Vector3& u, const Vector3& v,
                                        const TextureAxes& axes) {
  const Vector3 o = cgmath::AsVector(origin);
  return {cgmath::Dot(u, axes.u),
          cgmath::Dot(u, axes.v),
          0,
          cgmath::Dot(v, axes.u),
          cgmath::Dot(v, axes.v),
          0,
          cgmath::Dot(o, axes.u) / kMetresPerInch,
          cgmath::Dot(o, axes.v) / kMetresPerInch,
          1};
}

// The placement takes texture to the old plane and the plane change takes that to the new one,
// hence the order. An absent placement counts as the identity.
std::optional<UvTransform> detail::ComposeUvTransform(const std::optional<UvTransform>& placement,
                                                      const UvTransform& plane_change) {
  const UvTransform r = MultiplyUvTransforms(placement.value_or(kIdentityUvTransform), plane_change);
  if (!IsInvertibleUvTransform(r)) return std::nullopt;
  return r;
}

// Finds the placement that keeps the texture fixed to the surface while the transformation moves
// it. An absent result means the default axes already place it correctly, as when a face without a
// placement moves straight along its normal.
std::optional<UvTransform> detail::TransformTextureMapping(const std::optional<UvTransform>& stored,
                                                           const Point3& on_plane, const Vector3& normal,
                                                           const cgmath::Affine3<double>& transform,
                                                           const Vector3& new_normal) {
  const Vector3 n = UnitTextureNormal(normal);
  const TextureAxes old_axes = MakeAxesForNormal(n);
  const TextureAxes new_axes = MakeAxesForNormal(new_normal);
  const Point3 origin = cgmath::AsPoint(n * cgmath::Dot(cgmath::AsVector(on_plane), n));

  // Where the old frame lands: the plane change maps old plane coordinates to new ones, both in inches.
  const Point3 moved_origin = transform.TransformPoint(origin);
  // Subtracting the moved origin removes the translation and leaves the rotation, scale and shear
  // of a one-metre step.
  const Vector3 moved_u = transform.TransformPoint(origin + old_axes.u) - moved_origin;
  const Vector3 moved_v = transform.TransformPoint(origin + old_axes.v) - moved_origin;
  const std::optional<UvTransform> composed =
      ComposeUvTransform(stored, PlaneChangeOntoAxes(moved_origin, moved_u, moved_v, new_axes));
  // When the composed placement has no inverse, for example because the plane was flattened to a
  // line, the old one is kept.
  if (!composed) return stored;
  if (IsIdentityUvTransform(*composed)) return std::nullopt;
  // Equal up to the homogeneous scale: the stored placement comes back bit for bit.
  const UvTransform& r = *composed;
  using texture_mapping::kMinWeight;
  // Each matrix is divided by its own m[8] before comparing, so both weights must be large enough
  // to divide by.
  if (stored && std::fabs(r[8]) >= kMinWeight && std::fabs((*stored)[8]) >= kMinWeight) {
    bool same = true;
    for (int i = 0; i < 9 && same; ++i) {
      const double a = r[i] / r[8];
      const double b = (*stored)[i] / (*stored)[8];
      const double tolerance = (i == 6 || i == 7) ? 4e-5 : 1e-9;
      // The tolerance grows with entries above 1: an offset of 1000 inches may differ by 0.04.
      // Returning the stored values then keeps rounding from building up over repeated moves.
      same = std::fabs(a - b) <= tolerance * std::max(1.0, std::fabs(b));
    }
    if (same) return stored;
  }
  return composed;
}

}  // namespace model
