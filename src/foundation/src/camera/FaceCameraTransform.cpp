// Camera-facing turns: closed formulas, one atan2 per turn, no allocation.
#include "foundation/camera/FaceCameraTransform.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

namespace camera {
namespace {

using Affine = cgmath::Affine3<double>;
using Box = cgmath::BBox3<double>;
using Point = cgmath::Point3<double>;
using Vector = cgmath::Vector3<double>;

// The unit direction of an instance's Z axis, or nothing when the axis is zero or not finite.
std::optional<Vector> UnitAxis(const Vector& z) {
  const double length_squared = cgmath::LengthSquared(z);
  const double length = std::sqrt(length_squared);
  if (!(length_squared > 0) || !std::isfinite(length)) return std::nullopt;
  return z / length;
}

// The side that faces the viewer: -Y for a pure rotation. Taken from X and Z so that a shear of the Y axis does not
// move it, and flipped with a negative determinant so that a mirrored instance shows the same side.
Vector Front(const Affine& transform) {
  const Vector front = cgmath::Cross(transform.XAxis(), transform.ZAxis());
  return transform.Determinant() < 0 ? -front : front;
}

// The part of `v` across the unit axis `n`.
Vector AcrossAxis(const Vector& v, const Vector& n) {
  return v - n * cgmath::Dot(v, n);
}

// The signed angle in radians from `from` to `to` about the unit axis `n`.
double AngleAbout(const Vector& from, const Vector& to, const Vector& n) {
  return std::atan2(cgmath::Dot(cgmath::Cross(from, to), n), cgmath::Dot(from, to));
}

Affine RotationAbout(const Point& point, const Vector& n, double radians) {
  return Affine::Rotation(point, n, radians * 180 / std::numbers::pi);
}

}  // namespace

Affine FaceCameraTransform(const Affine& instance, const camera::Camera& camera) {
  const std::optional<Vector> n = UnitAxis(instance.ZAxis());
  if (!n) return {};
  const Point origin = cgmath::AsPoint(instance.Translation());
  const Vector front = AcrossAxis(Front(instance), *n);

  const Vector view = camera.IsPerspective() ? camera.Eye() - origin : camera.Eye() - camera.Target();
  Vector view_across = AcrossAxis(view, *n);
  // Looking along the axis: point the front against the screen's up, so the instance's +Y shows upward.
  if (cgmath::Length(view_across) <= 1e-9 * cgmath::Length(view)) view_across = -AcrossAxis(camera.Up(), *n);

  if (cgmath::Length(front) <= 1e-9 * cgmath::Length(instance.XAxis()) * cgmath::Length(instance.ZAxis())) return {};
  if (!(cgmath::LengthSquared(view_across) > 0)) return {};
  const double theta = AngleAbout(front, view_across, *n);
  if (theta == 0 || !std::isfinite(theta)) return {};
  return RotationAbout(origin, *n, theta);
}

Affine FaceCameraTransformUnder(const Affine& outer, const Affine& turn, const Affine& instance) {
  const Affine turned = outer.Compose(turn);
  const std::optional<Vector> n = UnitAxis(outer.TransformVector(instance.ZAxis()));
  if (!n) return turned;
  const Point origin = outer(cgmath::AsPoint(instance.Translation()));
  // The front of the turned instance moved by `outer`, and of the unturned instance moved by `outer`.
  const Vector turned_front = AcrossAxis(Front(turned.Compose(instance)), *n);
  const Vector moved_front = AcrossAxis(Front(outer.Compose(instance)), *n);
  if (!(cgmath::LengthSquared(turned_front) > 0) || !(cgmath::LengthSquared(moved_front) > 0)) return turned;
  const double phi = AngleAbout(turned_front, moved_front, *n);
  if (phi == 0 || !std::isfinite(phi)) return turned;
  return RotationAbout(origin, *n, phi).Compose(turned);
}

Box FaceCameraBounds(const Affine& instance, const Box& box) {
  const std::optional<Vector> axis = UnitAxis(instance.ZAxis());
  if (!axis) return box;
  const Vector& n = *axis;
  const Point origin = cgmath::AsPoint(instance.Translation());

  // The corners in cylinder coordinates about the axis: the axial range and the largest radius.
  double t_min = std::numeric_limits<double>::infinity();
  double t_max = -std::numeric_limits<double>::infinity();
  double radius = 0;
  for (int corner = 0; corner < 8; ++corner) {
    const Vector d = box.Corner(corner) - origin;
    const double t = cgmath::Dot(d, n);
    t_min = std::min(t_min, t);
    t_max = std::max(t_max, t);
    radius = std::max(radius, cgmath::Length(d - n * t));
  }
  const double tolerance = 1e-12 * std::max({1.0, radius, std::abs(t_min), std::abs(t_max)});

  // The box of the cylinder: the two axis end points, widened on each world axis by the extent of a circle of that
  // radius perpendicular to the axis.
  const Point end1 = origin + n * t_min;
  const Point end2 = origin + n * t_max;
  const Vector reach{radius * std::hypot(n.y, n.z), radius * std::hypot(n.x, n.z), radius * std::hypot(n.x, n.y)};
  const Box segment = Box::FromCorners(end1, end2);
  return {segment.min - reach - Vector{tolerance, tolerance, tolerance},
          segment.max + reach + Vector{tolerance, tolerance, tolerance}};
}

}  // namespace camera
