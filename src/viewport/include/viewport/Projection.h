// Maps between model space and the screen for one camera and viewport size.
#pragma once

#include <cstdint>
#include <expected>

#include "foundation/camera/Camera.h"
#include "foundation/cgmath/Point.h"
#include "foundation/cgmath/Ray.h"
#include "foundation/cgmath/Size.h"
#include "viewport/ViewportError.h"

namespace viewport {

// Screen positions are logical pixels from the viewport's top left corner, y downward.
struct ProjectedPoint {
  cgmath::Point2<float> screen{};
  double depth = 0;  // signed distance in front of the eye along the view direction
  bool valid = false;
};

// A plain value made fresh from the view's camera and size on every use; nothing caches one.
class Projection {
 public:
  // Fails (code 3) for an empty size, a degenerate camera basis or a field of view outside (0, 180).
  [[nodiscard]] static std::expected<Projection, ViewportError> Create(const camera::Camera& camera,
                                                                       cgmath::Size<int32_t> size);

  // Not valid for a point at or behind a perspective eye; a parallel projection maps every point.
  ProjectedPoint Project(const cgmath::Point3<double>& point) const;
  // A perspective ray starts at the eye; a parallel one starts far behind the eye plane, along the view direction.
  [[nodiscard]] std::expected<cgmath::Ray<double>, ViewportError> RayThroughPixel(cgmath::Point2<float> pixel) const;
  // The model point whose projection lies at fraction t from the projection of start to that of end; both ends
  // must project.
  cgmath::Point3<double> PointAtScreenFraction(const cgmath::Point3<double>& start, const cgmath::Point3<double>& end,
                                               double t) const;

  const camera::Camera& GetCamera() const { return camera_; }
  cgmath::Size<int32_t> GetSize() const { return size_; }
  const cgmath::Vector3<double>& Forward() const { return forward_; }
  const cgmath::Vector3<double>& Right() const { return right_; }
  const cgmath::Vector3<double>& TrueUp() const { return true_up_; }
  double TanHalfFov() const { return tan_half_fov_; }
  double Aspect() const { return aspect_; }
  double Distance() const { return distance_; }

 private:
  Projection() = default;

  camera::Camera camera_;
  cgmath::Size<int32_t> size_;
  cgmath::Vector3<double> forward_;
  cgmath::Vector3<double> right_;
  cgmath::Vector3<double> true_up_;
  double tan_half_fov_ = 0;
  double aspect_ = 0;
  double distance_ = 0;
};

}  // namespace viewport
