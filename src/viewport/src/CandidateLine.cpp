// Line intersections, perpendicular feet and point-on-line tests with their tolerances.
#include "detail/CandidateLine.h"

#include <algorithm>
#include <cmath>

#include "model/Vertex.h"
#include "viewport/View.h"

namespace viewport::detail {

namespace {

using Point = cgmath::Point3<double>;
using Vector = cgmath::Vector3<double>;

// Compared with squared lengths, so a direction of length 1e-7 or less counts as none. The test
// comes before the divisions by the squared length, which would otherwise give NaN for a zero
// direction.
constexpr double kNoDirectionSquared = 1e-14;
constexpr double kOnLineTolerance = 1e-7;
constexpr float kIntersectionPixels = 8.0f;
// 2^-46: the skew test's rounding allowance relative to the coordinates' magnitude.
constexpr double kSkewRelative = 1.4210854715202004e-14;

// A bounded line's parameter, with a slack of 1e-9 at both ends.
bool WithinSegment(double s) {
  // The slack is in parameter units, so it grows with the segment: 1e-9 on a length of 1, but 1e-6
  // on a length of 1000. NaN fails both comparisons and is refused.
  return s >= -1e-9 && s <= 1.000000001;
}

// Whether the closed intervals [a0, a1] and [b0, b1] (either order) overlap within `tolerance`.
bool ExtentsOverlap(double a, double da, double b, double db, double tolerance) {
  // `da` and `db` are signed lengths measured from `a` and `b`, not end coordinates. With a = 5
  // and da = -3 the interval is [2, 5], which is why the ends are sorted first.
  const double a_low = std::min(a, a + da);
  const double a_high = std::max(a, a + da);
  const double b_low = std::min(b, b + db);
  const double b_high = std::max(b, b + db);
  return a_low <= b_high + tolerance && b_low <= a_high + tolerance;
}

double Coordinate(const Point& p, int axis) {
  return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}
double Coordinate(const Vector& v, int axis) {
  return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

// The points origin + s * direction. When `bounded` is set, only s from 0 to 1 belongs to the
// line, so `direction` must then span the whole segment and must not be normalised.
struct ParamLine {
  Point origin;
  Vector direction;
  bool bounded;
};

// The stored line of a snap or on-line candidate takes precedence over its edge. An edge gives a
// bounded line from its transformed start (s = 0) to its transformed end (s = 1). A candidate with
// none of these has no line to intersect.
std::optional<ParamLine> OwnLineOf(const Candidate& candidate) {
  if (candidate.kind == InferenceType::Snap && candidate.snapLine == 1) {
    return ParamLine{candidate.lineOrigin, candidate.lineDirection, !candidate.infinite};
  }
  if (candidate.kind == InferenceType::OnLine) return ParamLine{candidate.lineOrigin, candidate.lineDirection, false};
  if (!candidate.edge) return std::nullopt;
  const Point start = candidate.transform(candidate.edge->GetStart().GetPosition());
  const Point end = candidate.transform(candidate.edge->GetEnd().GetPosition());
  return ParamLine{start, end - start, true};
}

}  // namespace

// Projects the point onto the line and measures the distance to that foot. The tolerance is
// relative to the distance from `line_point`: 1e-7 up to a distance of 1, then growing, so 1e-4 at
// 1000. The line is unbounded, and a missing direction contains no point.
bool IsPointOnLine(const Point& point, const Point& line_point, const Vector& direction) {
  const double length_squared = cgmath::LengthSquared(direction);
  if (length_squared <= kNoDirectionSquared) return false;
  const double t = cgmath::Dot(point - line_point, direction) / length_squared;
  const Point foot = line_point + t * direction;
  return cgmath::Distance(point, foot) <= kOnLineTolerance * std::max(1.0, cgmath::Distance(point, line_point));
}

// Finds the closest points of the candidate's line and the given unbounded line, then accepts them
// only if they practically coincide and lie near the pointer on screen. The result is taken on the
// given line, not on the candidate's.
std::optional<Point> IntersectCandidateLine(const ToolView& view, const Candidate& candidate, const Point& origin,
                                            const Vector& direction, cgmath::Point2<float> pointer) {
  const std::optional<ParamLine> own = OwnLineOf(candidate);
  if (!own) return std::nullopt;
  const Vector w = own->origin - origin;
  const double a = cgmath::Dot(own->direction, own->direction);
  const double b = cgmath::Dot(own->direction, direction);
  const double c = cgmath::Dot(direction, direction);
  const double e = cgmath::Dot(direction, w);
  const double f = cgmath::Dot(own->direction, w);
  const double den = a * c - b * b;
  // den / (a * c) is the squared sine of the angle between the lines, so sines up to 1e-6 count as
  // parallel. A zero direction makes both sides 0 and also ends here, before the divisions.
  if (den <= a * c * 1e-12) return std::nullopt;  // parallel
  const double s = (b * e - c * f) / den;
  if (own->bounded && !WithinSegment(s)) return std::nullopt;
  const double t = (a * e - b * f) / den;
  const Point q = origin + t * direction;
  // Needed before the distance test below, because a NaN distance would compare false there and
  // pass as a meeting point.
  if (!cgmath::IsFinite(q)) return std::nullopt;
  const double scale = std::max({cgmath::Distance(origin, q), cgmath::Length(own->direction), 1.0});
  if (cgmath::Distance(own->origin + s * own->direction, q) > kOnLineTolerance * scale) return std::nullopt;  // skew
  const ProjectedPoint projected = view.ProjectWithDepth(q);
  if (!projected.valid) return std::nullopt;
  const cgmath::Point2<float> off = projected.screen - pointer;
  if (std::sqrt(off.x * off.x + off.y * off.y) > kIntersectionPixels) return std::nullopt;
  return q;
}

// Drops a perpendicular from the reference onto the line. For origin (0, 0, 0), direction (4, 0,
// 0) and reference (1, 2, 0), h is 4 / 16 = 0.25 and the foot is (1, 0, 0). If one of the axes is
// (0, 1, 0), that foot is then withheld.
std::optional<Point> PerpendicularFoot(const std::optional<Point>& reference, const std::array<Vector, 3>& axes,
                                       const CandidateLine& line) {
  if (!reference) return std::nullopt;
  const double length_squared = cgmath::LengthSquared(line.direction);
  if (length_squared <= kNoDirectionSquared || !std::isfinite(length_squared)) return std::nullopt;
  const double h = cgmath::Dot(*reference - line.origin, line.direction) / length_squared;
  // A line with an edge ends at the edge's ends; without one it is unbounded and accepts any h.
  if (line.edge != nullptr && !WithinSegment(h)) return std::nullopt;
  const Point foot = line.origin + h * line.direction;
  if (!cgmath::IsFinite(foot)) return std::nullopt;
  // A reference already on the line is its own foot and leaves no perpendicular to show.
  if (cgmath::Distance(foot, *reference) <= kOnLineTolerance * std::max(1.0, cgmath::Length(line.direction))) {
    return std::nullopt;
  }
  // A foot straight along an axis from the reference is already offered as that axis.
  for (const Vector& axis : axes) {
    if (IsPointOnLine(foot, *reference, axis)) return std::nullopt;
  }
  return foot;
}

// Solves o1 + s * d1 = o2 + t * d2 with cross products. For o1 (0, 0, 0), d1 (4, 0, 0), o2 (1, -1,
// 0), d2 (0, 2, 0), n is (0, 0, 8), s = 16 / 64 = 0.25 and t = 32 / 64 = 0.5; both give (1, 0, 0).
std::optional<Point> IntersectLines(const CandidateLine& a, const CandidateLine& b) {
  const Point& o1 = a.origin;
  const Point& o2 = b.origin;
  const Vector& d1 = a.direction;
  const Vector& d2 = b.direction;
  const bool a_bounded = a.edge != nullptr;
  const bool b_bounded = b.edge != nullptr;
  // Cheap rejection of segments whose bounding boxes are apart. It applies only when both are
  // bounded, since an unbounded line has no extent to compare.
  if (a_bounded && b_bounded) {
    for (int axis = 0; axis < 3; ++axis) {
      const double tolerance = (std::abs(Coordinate(d1, axis)) + std::abs(Coordinate(d2, axis)) + 1) * 1e-9;
      if (!ExtentsOverlap(Coordinate(o1, axis), Coordinate(d1, axis), Coordinate(o2, axis), Coordinate(d2, axis),
                          tolerance)) {
        return std::nullopt;
      }
    }
  }
  const Vector n = cgmath::Cross(d1, d2);
  const double n_squared = cgmath::LengthSquared(n);
  if (n_squared <= cgmath::LengthSquared(d1) * cgmath::LengthSquared(d2) * 1e-14) return std::nullopt;  // parallel
  const Vector w = o2 - o1;
  const double magnitude =
      std::max({cgmath::Length(cgmath::AsVector(o1)), cgmath::Length(cgmath::AsVector(o2)), cgmath::Length(w)});
  // |w . n| / |n| is the shortest distance between the two lines. The allowance grows with the
  // coordinates because their rounding does, and the fixed 1e-9 keeps it above zero near the
  // origin.
  if (std::abs(cgmath::Dot(w, n)) / std::sqrt(n_squared) > magnitude * kSkewRelative + 1e-9) return std::nullopt;
  const double s = cgmath::Dot(cgmath::Cross(w, d2), n) / n_squared;
  if (a_bounded && !WithinSegment(s)) return std::nullopt;
  const double t = cgmath::Dot(cgmath::Cross(w, d1), n) / n_squared;
  if (b_bounded && !WithinSegment(t)) return std::nullopt;
  const Point p1 = o1 + s * d1;
  const Point p2 = o2 + t * d2;
  if (!cgmath::IsFinite(p1) || !cgmath::IsFinite(p2)) return std::nullopt;
  // The two points can differ by the allowed gap, so the middle is returned and neither line is
  // favoured.
  return p1 + (p2 - p1) * 0.5;
}

// The element and path come from the first line's edge, or else from `second_edge`. With no edge
// at all the result is a guide point instead, carrying the path of the first line's guide if it
// has one.
Candidate MakeIntersectionCandidate(const Point& point, const CandidateLine& a, const EdgeHitRecord* second_edge) {
  const EdgeHitRecord* edge = a.edge != nullptr ? a.edge : second_edge;
  if (edge != nullptr) {
    return Candidate(point, InferenceType::Intersection, 0, 0, 0, std::nullopt, edge->element, std::nullopt, edge->path,
                     edge->transform, std::nullopt, {}, {});
  }
  std::optional<model::InstancePath> path;
  if (a.guide != nullptr) path = a.guide->path;
  return Candidate(point, InferenceType::GuidePoint, 0, 0, 0, std::nullopt, std::nullopt, std::nullopt, std::move(path),
                   {}, std::nullopt, {}, {});
}

// The result keeps the edge's transformed length rather than being normalised. Validity is checked
// before the type and the end positions are read.
std::optional<Vector> EdgeDirection(const model::Edge& edge, const cgmath::Affine3<double>& transform) {
  if (!edge.IsValid() || edge.GetType() != model::EntityType::kEdge) return std::nullopt;
  return transform.TransformVector(edge.GetEnd().GetPosition() - edge.GetStart().GetPosition());
}

}  // namespace viewport::detail
