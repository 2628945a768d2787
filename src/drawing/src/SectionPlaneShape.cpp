// Building the section-plane rectangle with its normal arrows.
#include "drawing/SectionPlaneShape.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace drawing {

namespace {

using Point = cgmath::Point3<double>;
using Vector = cgmath::Vector3<double>;

// Builds a rectangle in the section plane that covers the context box's projection, with an arrow
// along the normal at each corner. The box corners are measured along two in-plane axes, and the
// two PlaneRange values give the centre and half sizes. All of this happens before the transform,
// which is applied to the finished points. The normal is expected to have unit length, since v and
// the arrows take their length from it.
struct PlaneRange {
  double low = 0;
  double high = 0;
  void Include(double value) {
    low = std::min(low, value);
    high = std::max(high, value);
  }
  double Length() const { return high - low; }
  double Centre() const { return (low + high) / 2; }
};

}  // namespace

SectionPlaneShape BuildSectionPlaneShape(const Point& point, const Vector& normal,
                                         const std::optional<cgmath::BBox3<double>>& context_bounds,
                                         const cgmath::Affine3<double>& transform) {
  // Near-vertical normals take X as reference so the cross product never degenerates.
  const Vector reference = std::abs(normal.z) < 0.9 ? Vector{0, 0, 1} : Vector{1, 0, 0};
  // For the normal (0, 0, 1) the reference is X, which gives u = (0, -1, 0) and v = (1, 0, 0).
  const Vector u = cgmath::Normalized(cgmath::Cross(reference, normal));
  const Vector v = cgmath::Cross(normal, u);

  // Both ranges include the plane point itself.
  PlaneRange s;
  PlaneRange t;
  // A box with min.x above max.x counts as empty and is treated like no box.
  if (context_bounds && context_bounds->min.x <= context_bounds->max.x) {
    const cgmath::BBox3<double>& box = *context_bounds;
    for (int corner = 0; corner < 8; ++corner) {
      const Point c{(corner & 1) ? box.max.x : box.min.x, (corner & 2) ? box.max.y : box.min.y,
                    (corner & 4) ? box.max.z : box.min.z};
      s.Include(cgmath::Dot(c - point, u));
      t.Include(cgmath::Dot(c - point, v));
    }
  }
  // A tenth of the longer range, but at least 0.1. Ranges of 10 and 4 give margin 1 and half sizes
  // 6 and 3; without bounds both half sizes are 0.5, a unit square around the point.
  const double margin = 0.1 * std::max({s.Length(), t.Length(), 1.0});
  const double half_u = std::max(0.5, margin + s.Length() / 2);
  const double half_v = std::max(0.5, margin + t.Length() / 2);
  const Point centre = point + s.Centre() * u + t.Centre() * v;

  const Point corners[4] = {
      centre - half_u * u - half_v * v,
      centre + half_u * u - half_v * v,
      centre + half_u * u + half_v * v,
      centre - half_u * u + half_v * v,
  };

  SectionPlaneShape shape;
  // Four sides and four arrows of three segments are 16 segments, or 32 points.
  shape.lines.reserve(32);
  for (int i = 0; i < 4; ++i) {
    shape.corners[i] = transform(corners[i]);
    shape.lines.push_back(transform(corners[i]));
    shape.lines.push_back(transform(corners[(i + 1) % 4]));
  }
  const double arrow = 0.2 * std::min(half_u, half_v);
  const double barb = 0.35 * arrow;
  for (const Point& corner : corners) {
    const Point tip = corner + arrow * normal;
    // Lies in the plane, so the barbs spread at right angles to the arrow's shaft. The half sizes
    // of at least 0.5 keep the centre away from the corner.
    const Vector inward = cgmath::Normalized(centre - corner);
    const Point barb_base = tip - barb * normal;
    const Point segments[3][2] = {{corner, tip}, {tip, barb_base + barb * inward}, {tip, barb_base - barb * inward}};
    for (const auto& [from, to] : segments) {
      shape.lines.push_back(transform(from));
      shape.lines.push_back(transform(to));
    }
  }
  return shape;
}

}  // namespace drawing
