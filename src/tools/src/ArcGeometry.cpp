// Arc geometry: arcs through three points, planes through a snapped point, edge directions there and corner fillets.
#include "tools/ArcGeometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "foundation/geometry/PolygonNormal.h"
#include "model/Face.h"
#include "model/ValueChecks.h"
#include "model/Vertex.h"
#include "viewport/InferenceType.h"

namespace tools {
namespace {

// Computes arcs as polylines and finds the planes and edge directions that a snapped point offers
// for them. ArcPolyline does the central work: it turns two end points, a plane normal and a bulge
// point into a chain of points, and CornerFillet reduces a corner and a radius to such a call. The
// functions that take a single input point gather its edges through EdgesAtInputPoint and place
// them with the point's reference transform. No state is kept between calls, and a degenerate
// shape comes back as an empty optional or a ShapeFault.
constexpr double kCoincidentPoints = 1e-9;
// The square of 1e-9, since it is compared with a squared length.
constexpr double kVanishingSquared = 1e-18;

}  // namespace

// Works in a frame on the chord: along runs from start to end, side lies across it in the arc's
// plane. Reversing normal flips side, height and k together, so the arc stays the same. Success
// gives segments + 1 points.
std::expected<std::vector<cgmath::Point3<double>>, ShapeFault> ArcPolyline(const cgmath::Point3<double>& start,
                                                                           const cgmath::Point3<double>& end,
                                                                           const cgmath::Vector3<double>& normal,
                                                                           const cgmath::Point3<double>& bulge,
                                                                           int32_t segments) {
  const auto degenerate = std::unexpected(ShapeFault::kDegenerate);
  if (segments < 1) return degenerate;
  const double chord = cgmath::Distance(start, end);
  if (!std::isfinite(chord) || chord <= kCoincidentPoints) return degenerate;
  const cgmath::Vector3<double> along = (end - start) / chord;
  const cgmath::Vector3<double> side = cgmath::Normalized(cgmath::Cross(normal, along));
  const double height = cgmath::Dot(bulge - start, side);
  if (!std::isfinite(height) || std::abs(height) <= kCoincidentPoints) return degenerate;
  const double x = cgmath::Dot(bulge - start, along);
  const double half = chord / 2;
  // The centre lies at (half, k) in the chord's frame, equally far from both ends and the bulge.
  // With chord 2 and a bulge at x = 1, height 2, k is (-1 + 4) / 4 = 0.75 and the radius 1.25,
  // which puts the arc's top at 0.75 + 1.25 = 2.
  const double k = ((x - chord) * x + height * height) / (2 * height);
  const cgmath::Point3<double> centre = start + half * along + k * side;
  const double radius = std::hypot(half, k);
  const double a0 = std::atan2(-k, -half);
  const double a1 = std::atan2(-k, half);
  double sweep = a1 - a0;
  // Of the two arcs between the ends, the sign of the sweep picks the one through the bulge:
  // negative for a positive height, positive for a negative one.
  if (sweep >= 0 && height > 0) sweep -= 2 * std::numbers::pi;
  if (sweep <= 0 && height < 0) sweep += 2 * std::numbers::pi;

  std::vector<cgmath::Point3<double>> points;
  points.reserve(static_cast<size_t>(segments) + 1);
  for (int32_t i = 0; i <= segments; ++i) {
    const double angle = a0 + i * sweep / segments;
    points.push_back(centre + radius * std::cos(angle) * along + radius * std::sin(angle) * side);
  }
  // The cosines and sines reproduce the ends only up to rounding, so the caller's exact points
  // replace them.
  points.front() = start;
  points.back() = end;
  for (size_t i = 0; i < points.size(); ++i) {
    if (!model::IsInCoordinateRange(points[i])) return std::unexpected(ShapeFault::kOutsideRange);
    // Too many segments on a small arc would give edges of no length.
    if (i > 0 && cgmath::Distance(points[i - 1], points[i]) <= kCoincidentPoints) return degenerate;
  }
  return points;
}

std::optional<ArcPlane> PlaneThroughPoints(const cgmath::Point3<double>& p0, const cgmath::Point3<double>& p1,
                                           const cgmath::Point3<double>& p2) {
  const cgmath::Vector3<double> a = p1 - p0;
  const cgmath::Vector3<double> b = p2 - p0;
  const cgmath::Vector3<double> m = cgmath::Cross(a, b);
  const double length = cgmath::Length(m);
  // The cross product is compared with the product of the lengths, so the limit is on the angle
  // and not on the size. The negated form also rejects coincident points, where both sides are
  // zero, and NaN.
  if (!(length > 1e-9 * cgmath::Length(a) * cgmath::Length(b))) return std::nullopt;
  return ArcPlane{p0, m / length};
}

std::optional<ArcPlane> ChordPlane(const viewport::InputPoint& from, const viewport::InputPoint& to,
                                   const model::InstancePath& path) {
  const cgmath::Vector3<double> chord = to.Position() - from.Position();
  const cgmath::Affine3<double> frame = path.GetTransformation();
  const std::array axes{frame.ZAxis(), frame.XAxis(), frame.YAxis()};
  const double tolerance = 1e-9 * cgmath::Length(chord);
  for (const cgmath::Vector3<double>& axis : axes) {
    // The plane contains the chord and the first axis not parallel to it. The context's Z axis
    // comes first, so the plane stands upright unless the chord itself runs along Z; a zero chord
    // fails for all three axes.
    const cgmath::Vector3<double> normal = cgmath::Cross(chord, axis);
    if (cgmath::Length(normal) > tolerance) return ArcPlane{from.Position(), cgmath::Normalized(normal)};
  }
  return std::nullopt;
}

bool IsPointOnPlane(const ArcPlane& plane, const cgmath::Point3<double>& point, double tolerance) {
  const cgmath::Vector3<double> offset = point - plane.point;
  // The tolerance is absolute up to a distance of 1 from the plane's point and grows with the
  // distance beyond: 1e-6 allows 5e-5 at a distance of 50. The normal must have unit length.
  return std::abs(cgmath::Dot(plane.normal, offset)) <= tolerance * std::max(cgmath::Length(offset), 1.0);
}

std::optional<double> Circumradius(const cgmath::Point3<double>& a, const cgmath::Point3<double>& b,
                                   const cgmath::Point3<double>& c) {
  const cgmath::Vector3<double> ab = b - a;
  const cgmath::Vector3<double> ac = c - a;
  const double twice_area = cgmath::Length(cgmath::Cross(ab, ac));
  const double lengths = cgmath::Length(ab) * cgmath::Length(ac);
  if (!(twice_area > 1e-12 * lengths)) return std::nullopt;
  // The product of the three sides over four times the area. For sides 3, 4 and 5 with the right
  // angle at a: 5 * 12 / (2 * 12) = 2.5.
  return cgmath::Distance(b, c) * lengths / (2 * twice_area);
}

std::vector<model::Edge> EdgesAtInputPoint(const viewport::InputPoint& point) {
  // A vertex takes precedence over a snapped edge, so all edges meeting there count.
  if (const std::optional<model::Vertex> vertex = point.EndpointElement()) return vertex->GetEdges();
  if (std::optional<model::Edge> edge = point.SnappedElement()) return {std::move(*edge)};
  return {};
}

std::vector<cgmath::Vector3<double>> EdgeDirectionsAt(const viewport::InputPoint& point) {
  const cgmath::Affine3<double> transform = point.ReferenceTransform();
  std::vector<cgmath::Vector3<double>> directions;
  for (const model::Edge& edge : EdgesAtInputPoint(point)) {
    // Each direction runs from the edge's start to its end, whichever end the point is at.
    const cgmath::Vector3<double> d =
        transform.TransformPoint(edge.GetEnd().GetPosition()) - transform.TransformPoint(edge.GetStart().GetPosition());
    if (cgmath::LengthSquared(d) <= kVanishingSquared || !cgmath::IsFinite(d)) continue;
    directions.push_back(cgmath::Normalized(d));
  }
  return directions;
}

std::vector<ArcPlane> CandidatePlanesAt(const viewport::InputPoint& point) {
  std::vector<ArcPlane> planes;
  if (const auto face_plane = point.FacePlane()) planes.push_back(*face_plane);
  const cgmath::Affine3<double> transform = point.ReferenceTransform();
  for (const model::Edge& edge : EdgesAtInputPoint(point)) {
    // A face that bounds two of the edges is added once for each, so callers must expect repeated
    // planes.
    for (const model::Face& face : edge.GetFaces()) {
      const auto polygons = face.LoopPolygons(transform);
      if (polygons.empty() || polygons.front().empty()) continue;
      if (const auto normal = geometry::PolygonNormal(polygons.front())) {
        planes.push_back(ArcPlane{polygons.front().front(), *normal});
      }
    }
  }
  return planes;
}

std::optional<CornerFilletArc> CornerFillet(const cgmath::Point3<double>& corner, const cgmath::Point3<double>& first,
                                            const cgmath::Point3<double>& second, double radius, int32_t segments) {
  const double d1 = cgmath::Distance(first, corner);
  const double d2 = cgmath::Distance(second, corner);
  if (d1 <= kCoincidentPoints || d2 <= kCoincidentPoints || !(radius > 0)) return std::nullopt;
  const cgmath::Vector3<double> e1 = (first - corner) / d1;
  const cgmath::Vector3<double> e2 = (second - corner) / d2;
  const cgmath::Vector3<double> normal = cgmath::Cross(e1, e2);
  // For unit vectors this length is the sine of the corner's angle: edges that continue or fold
  // back on each other have no fillet.
  if (cgmath::Length(normal) <= 1e-8) return std::nullopt;
  const double half_angle = std::acos(std::clamp(cgmath::Dot(e1, e2), -1.0, 1.0)) / 2;
  // The distance from the corner to where the arc touches each edge. For a right angle and radius
  // 1 it is 1 / tan(45°) = 1, so both edges must be at least 1 long.
  const double tangent_length = radius / std::tan(half_angle);
  // Rounding may put a fillet that exactly fits a hair beyond the edge's end.
  constexpr double kFitSlack = 1.00000001;
  if (tangent_length > kFitSlack * d1 || tangent_length > kFitSlack * d2) return std::nullopt;
  // The minimum keeps a touch point that the slack let through from passing the edge's end.
  const cgmath::Point3<double> t1 = corner + std::min(d1, tangent_length) * e1;
  const cgmath::Point3<double> t2 = corner + std::min(d2, tangent_length) * e2;
  // The centre lies radius / sin(half_angle) along the bisector, and the arc's middle one radius
  // nearer the corner: about 0.414 from it for a right angle and radius 1.
  const cgmath::Point3<double> middle = corner + (radius / std::sin(half_angle) - radius) * cgmath::Normalized(e1 + e2);
  auto points = ArcPolyline(t1, t2, cgmath::Normalized(normal), middle, segments);
  if (!points) return std::nullopt;
  return CornerFilletArc{std::move(*points), middle};
}

bool SnapsToPointOrEdge(const viewport::InputPoint& point) {
  using viewport::InferenceType;
  if (!point.IsValid()) return false;
  return std::ranges::any_of(point.InferenceTypes(), [](int32_t type) {
    // Compares against two ranges of codes, so the result depends on the order of the enumerators:
    // one inserted within a range is accepted too.
    return (type >= static_cast<int32_t>(InferenceType::Origin) &&
            type <= static_cast<int32_t>(InferenceType::OnEdge)) ||
           (type >= static_cast<int32_t>(InferenceType::Center) && type <= static_cast<int32_t>(InferenceType::OnLine));
  });
}

}  // namespace tools
