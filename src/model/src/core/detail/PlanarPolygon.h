// The planar code's shared predicates and frames: point equality, plane frames, projection, 2D area and point tests.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "foundation/cgmath/BBox3.h"
#include "foundation/cgmath/Point.h"

namespace model::detail {

// Lengths and distances below this many metres count as zero throughout the planar code.
inline constexpr double kPlanarTolerance = 1e-9;
// Unit normals whose dot product is at least this in absolute value are parallel.
inline constexpr double kParallelNormalDot = 0.999999999;

// The loops of one face, the outer loop first and the holes after it; each loop closes implicitly.
using PolygonSet = std::vector<std::vector<cgmath::Point3<double>>>;

// Within kPlanarTolerance of each other; never when a coordinate is NaN.
[[nodiscard]] bool SamePoint(const cgmath::Point3<double>& a, const cgmath::Point3<double>& b);

// A plane with a right-handed frame in it: unit axes with x_axis × y_axis = normal.
struct Plane {
  cgmath::Point3<double> origin;
  cgmath::Vector3<double> normal;
  cgmath::Vector3<double> x_axis;
  cgmath::Vector3<double> y_axis;

  // Within kPlanarTolerance of the plane.
  [[nodiscard]] bool Contains(const cgmath::Point3<double>& point) const;
  // Parallel normals, either way round, and the other origin within kPlanarTolerance along this normal.
  [[nodiscard]] bool Coincides(const Plane& other) const;
  // The point's coordinates along the two axes; its height above the plane is dropped.
  [[nodiscard]] cgmath::Point2<double> Project(const cgmath::Point3<double>& point) const;
};

// The frame around a unit normal with axes that follow from the normal alone, without branches (Duff et al.,
// "Building an Orthonormal Basis, Revisited"). The sign of normal.z is read from its sign bit, so -0 counts as
// negative: normal (0, 0, 1) gives axes (1, 0, 0) and (0, 1, 0), (0, 0, -1) gives (1, 0, 0) and (0, -1, 0).
[[nodiscard]] Plane MakeNormalFrame(const cgmath::Point3<double>& origin, const cgmath::Vector3<double>& normal);

// The frame around a unit normal with x axis along normal × h, where h is the x axis, or the y axis when the normal
// lies within about 25 degrees of the x axis (|normal.x| >= 0.9, or NaN). The face hole and shell containment checks
// work in this frame; its axes differ from MakeNormalFrame's for the same normal.
[[nodiscard]] Plane MakeAuxiliaryAxisFrame(const cgmath::Point3<double>& origin, const cgmath::Vector3<double>& normal);

// The frame of a face: origin at the first point of the outer loop, normal the outer loop's Newell normal; the
// holes play no part. Expects an outer loop that has a normal (PolygonNormal), which a CHECK guards.
[[nodiscard]] Plane MakePolygonFrame(const PolygonSet& polygons);

// The frame spanned by u and v, x along u; nothing when they are parallel within a relative kPlanarTolerance or
// one of them is zero.
[[nodiscard]] std::optional<Plane> MakePlaneFrame(const cgmath::Point3<double>& origin,
                                                  const cgmath::Vector3<double>& u, const cgmath::Vector3<double>& v);

// The componentwise bounds of every point; the empty box (minimum +inf, maximum -inf) when there is none.
[[nodiscard]] cgmath::BBox3<double> PolygonsBounds(const PolygonSet& polygons);

// Positive for counter-clockwise order; 0 for fewer than three points.
[[nodiscard]] double SignedArea2D(std::span<const cgmath::Point2<double>> polygon);

// The even-odd test with exact comparisons: a point on the left or bottom boundary is inside, one on the right or
// top boundary outside. False for an empty polygon.
[[nodiscard]] bool PointInPolygon2D(std::span<const cgmath::Point2<double>> polygon,
                                    const cgmath::Point2<double>& point);

// `point`, in the plane's coordinates, lies in the outer loop (the first) and in none of the holes, each loop
// projected into the plane and tested by PointInPolygon2D. False without loops. Every loop is projected afresh:
// callers testing many points against one face use ProjectedFacePolygon.
[[nodiscard]] bool PointInFacePolygon(std::span<const std::vector<cgmath::Point3<double>>> loops, const Plane& plane,
                                      const cgmath::Point2<double>& point);

// A face polygon's loops projected into a plane once, for testing many points against it.
class ProjectedFacePolygon {
 public:
  ProjectedFacePolygon(const PolygonSet& loops, const Plane& plane);
  // The same answer as PointInFacePolygon for the loops and plane it was made from.
  [[nodiscard]] bool Holds(const cgmath::Point2<double>& point) const;

 private:
  std::vector<std::vector<cgmath::Point2<double>>> loops_;
};

// Reverses the order of every loop, so every loop turns the other way.
void ReversePolygons(PolygonSet& polygons);

[[nodiscard]] PolygonSet TranslatePolygons(PolygonSet polygons, const cgmath::Vector3<double>& offset);

}  // namespace model::detail
