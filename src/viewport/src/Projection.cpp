// Building the view basis from a camera, and the maps between model space and the screen.
#include "viewport/Projection.h"

#include <cmath>
#include <numbers>

namespace viewport {

namespace {

// Compared with squared lengths, so it stands for a length of 1e-9.
constexpr double kDegenerateLengthSquared = 1e-18;
// Points this close to a perspective eye, or behind it, do not project.
constexpr double kMinimumPerspectiveDepth = 1e-9;
// A parallel pick ray starts this far behind the eye plane, so it meets geometry behind the eye too.
constexpr double kParallelRayBackOff = 100000.0;

ViewportError ProjectionError(const char* message) {
  return ViewportError{kNoProjection, message};
}

}  // namespace

// Checks everything that is later divided by or normalised before a projection is filled in, so
// one that is returned has a usable basis.
std::expected<Projection, ViewportError> Projection::Create(const camera::Camera& camera, cgmath::Size<int32_t> size) {
  if (size.width <= 0 || size.height <= 0) return std::unexpected(ProjectionError("view dimensions must be non-empty"));
  const cgmath::Vector3<double> f = camera.Target() - camera.Eye();
  const double f_squared = cgmath::LengthSquared(f);
  if (!std::isfinite(f_squared)) return std::unexpected(ProjectionError("camera basis is degenerate"));
  // The cross product vanishes when the up vector is zero or parallel to the line of sight. No
  // right direction exists then, and the check below refuses the camera.
  const cgmath::Vector3<double> s = cgmath::Cross(f, camera.Up());
  const double s_squared = cgmath::LengthSquared(s);
  // A NaN compares false with the limit, so it needs the separate finiteness test.
  if (s_squared <= kDegenerateLengthSquared || f_squared <= kDegenerateLengthSquared || !std::isfinite(s_squared)) {
    return std::unexpected(ProjectionError("camera basis is degenerate"));
  }
  const double fov = camera.FieldOfView();
  if (!std::isfinite(fov) || fov <= 0 || fov >= 180) {
    return std::unexpected(ProjectionError("camera field of view is invalid"));
  }
  Projection projection;
  projection.camera_ = camera;
  projection.size_ = size;
  projection.distance_ = std::sqrt(f_squared);
  projection.forward_ = f / projection.distance_;
  projection.right_ = s / std::sqrt(s_squared);
  // The camera's up vector may lean towards the line of sight. Rebuilding it from the other two
  // axes makes all three perpendicular.
  const cgmath::Vector3<double> up = cgmath::Cross(projection.right_, projection.forward_);
  projection.true_up_ = up / cgmath::Length(up);
  // Half the angle, from degrees to radians: a field of view of 90 gives tan(pi / 4) = 1.
  projection.tan_half_fov_ = std::tan(fov * std::numbers::pi / 360.0);
  projection.aspect_ = static_cast<double>(size.width) / static_cast<double>(size.height);
  return projection;
}

ProjectedPoint Projection::Project(const cgmath::Point3<double>& point) const {
  const cgmath::Vector3<double> d = point - camera_.Eye();
  const double depth = cgmath::Dot(forward_, d);
  // The screen position is only a filler here, so callers must check the valid flag before using
  // it. The depth is still the real one.
  if (camera_.IsPerspective() && depth <= kMinimumPerspectiveDepth) return ProjectedPoint{{0, 0}, depth, false};
  // A parallel view scales by the eye-to-target distance instead of the point's depth, so size on
  // screen does not change with depth.
  const double m = camera_.IsPerspective() ? depth : distance_;
  const double xn = cgmath::Dot(right_, d) / (aspect_ * m * tan_half_fov_);
  const double yn = cgmath::Dot(true_up_, d) / (m * tan_half_fov_);
  // Screen y grows downwards, hence the minus. In a view 600 high with a field of view of 90, a
  // point 5 up at depth 10 has yn = 0.5 and lands at y = 150. Points outside the view are valid
  // too, with coordinates beyond its borders.
  const cgmath::Point2<float> screen{static_cast<float>(size_.width * (1 + xn) * 0.5),
                                     static_cast<float>(size_.height * (1 - yn) * 0.5)};
  return ProjectedPoint{screen, depth, true};
}

// Undoes Project: y = 150 in a view 600 high gives yn = 0.5 again. The returned direction has unit
// length, so distances along the ray are model distances.
std::expected<cgmath::Ray<double>, ViewportError> Projection::RayThroughPixel(cgmath::Point2<float> pixel) const {
  const double xn = 2.0 * pixel.x / size_.width - 1.0;
  const double yn = 1.0 - 2.0 * pixel.y / size_.height;
  if (!std::isfinite(xn) || !std::isfinite(yn)) return std::unexpected(ProjectionError("view projection is invalid"));
  const cgmath::Vector3<double> offset = xn * tan_half_fov_ * aspect_ * right_ + yn * tan_half_fov_ * true_up_;
  if (camera_.IsPerspective()) {
    const cgmath::Vector3<double> direction = forward_ + offset;
    return cgmath::Ray<double>{camera_.Eye(), direction / cgmath::Length(direction)};
  }
  // The offset is scaled by the same distance that Project divides by. Distances along this ray
  // count from the backed-off start, not from the eye plane.
  return cgmath::Ray<double>{camera_.Eye() + distance_ * offset - kParallelRayBackOff * forward_, forward_};
}

cgmath::Point3<double> Projection::PointAtScreenFraction(const cgmath::Point3<double>& start,
                                                         const cgmath::Point3<double>& end, double t) const {
  double s = t;
  if (camera_.IsPerspective()) {
    const double d0 = cgmath::Dot(forward_, start - camera_.Eye());
    const double d1 = cgmath::Dot(forward_, end - camera_.Eye());
    // Equal steps on screen cover more of the segment where it is farther away. With depths 1 and
    // 3, the screen midpoint t = 0.5 gives s = 0.5 / (1.5 + 0.5) = 0.25. Both ends must lie in
    // front of the eye, which keeps the divisor positive for t from 0 to 1.
    s = t * d0 / ((1 - t) * d1 + t * d0);
  }
  return start + s * (end - start);
}

}  // namespace viewport
