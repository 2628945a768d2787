// Intersecting faces, the geometric half: preparing faces, the line intervals inside a face, and pair segments.
#include "solids/detail/IntersectFacesGeometry.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>
#include <utility>

#include "foundation/geometry/PolygonNormal.h"
#include "model/Face.h"
#include "model/ValueChecks.h"

namespace model::detail {
namespace {
namespace intersect_geometry {

using Point3 = cgmath::Point3<double>;
using Vector3 = cgmath::Vector3<double>;

constexpr double kTolerance = 1e-9;

struct Point2 {
  double x = 0.0;
  double y = 0.0;
};

double SquaredDistanceToSegment(const Point2& p, const Point2& a, const Point2& b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double length_squared = dx * dx + dy * dy;
  double t = 0.0;
  if (length_squared > 0) t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length_squared, 0.0, 1.0);
  const double ex = p.x - (a.x + dx * t);
  const double ey = p.y - (a.y + dy * t);
  return ex * ex + ey * ey;
}

// Inside the face or on its boundary, by the even-odd rule over all loops.
bool InsideOrOn(const std::vector<std::vector<Point2>>& loops, const Point2& p) {
  bool inside = false;
  for (const std::vector<Point2>& loop : loops) {
    for (size_t k = 0; k < loop.size(); ++k) {
      const Point2& q1 = loop[k];
      const Point2& q2 = loop[(k + 1) % loop.size()];
      if (SquaredDistanceToSegment(p, q1, q2) <= kTolerance * kTolerance) return true;
      if ((p.y < q1.y) != (p.y < q2.y) && p.x < q1.x + (p.y - q1.y) * (q2.x - q1.x) / (q2.y - q1.y)) {
        inside = !inside;
      }
    }
  }
  return inside;
}

// Sums over a face far from the origin are taken about a point near it, so they keep the digits its distance would
// take. The grid is coarse: faces near the origin keep the origin, and the step between two anchors is exact.
constexpr double kAnchorStep = 64.0;

Point3 GridAnchor(const Point3& p) {
  const auto snap = [](double x) { return std::round(x / kAnchorStep) * kAnchorStep; };
  return {snap(p.x), snap(p.y), snap(p.z)};
}

// Where the edge between p and q crosses the cutting face's plane, taken from the edge's ends in one order whichever
// way a loop walks it; nothing when the ends do not lie on either side of the plane.
std::optional<Point3> EdgeCrossing(Point3 p, Point3 q, const IntersectionFace& cutting) {
  if (std::tie(q.x, q.y, q.z) < std::tie(p.x, p.y, p.z)) std::swap(p, q);
  const double dp = cgmath::Dot(cutting.normal, p - cutting.anchor) - cutting.anchored_offset;
  const double dq = cgmath::Dot(cutting.normal, q - cutting.anchor) - cutting.anchored_offset;
  if (!((dp < 0) != (dq < 0)) || dp == dq) return std::nullopt;
  return p + (q - p) * (dp / (dp - dq));
}

bool Straddles(const IntersectionFace& face, const IntersectionFace& plane) {
  bool above = false;
  bool below = false;
  for (const Point3& p : face.loops.front()) {
    const double d = cgmath::Dot(plane.normal, cgmath::AsVector(p)) - plane.offset;
    above = above || d > -kTolerance;
    below = below || d < kTolerance;
  }
  return above && below;
}

}  // namespace intersect_geometry
}  // namespace

std::expected<std::vector<std::optional<IntersectionFace>>, ModelError> CollectIntersectionFaces(
    const std::shared_ptr<ModelState>& state, std::span<const FaceOccurrence> occurrences) {
  using intersect_geometry::Point3;
  using intersect_geometry::Vector3;
  std::vector<std::optional<IntersectionFace>> faces;
  faces.reserve(occurrences.size());
  for (const FaceOccurrence& occurrence : occurrences) {
    const Face& face = occurrence.face;
    if (face.GetState().lock() != state || !face.IsValid()) {
      return std::unexpected(
          ModelError::InvalidEntity("an intersected face belongs to another model or is deleted", face.GetId()));
    }
    if (!IsFiniteInvertible(occurrence.transform)) {
      return std::unexpected(ModelError(ModelError::kInvalidArgument,
                                        "an intersected face has an unsupported transform", {face.GetId().GetValue()}));
    }
    std::optional<IntersectionFace>& record = faces.emplace_back();
    std::vector<std::vector<Point3>> loops = face.LoopPolygons(occurrence.transform);
    if (loops.empty() || loops.front().size() < 3) continue;
    const Point3 anchor = intersect_geometry::GridAnchor(loops.front().front());
    std::vector<Point3> anchored;
    anchored.reserve(loops.front().size());
    for (const Point3& p : loops.front()) anchored.push_back(cgmath::AsPoint(p - anchor));
    const std::optional<Vector3> normal = geometry::PolygonNormal(anchored);
    if (!normal) continue;
    IntersectionFace& prepared = record.emplace();
    prepared.normal = *normal;
    double sum = 0.0;
    for (const Point3& p : anchored) sum += cgmath::Dot(*normal, cgmath::AsVector(p));
    prepared.anchor = anchor;
    prepared.anchored_offset = sum / static_cast<double>(anchored.size());
    prepared.offset = prepared.anchored_offset + cgmath::Dot(*normal, cgmath::AsVector(anchor));
    const Vector3 auxiliary = std::abs(normal->x) < 0.9 ? Vector3{1, 0, 0} : Vector3{0, 1, 0};
    prepared.x_axis = cgmath::Normalized(cgmath::Cross(*normal, auxiliary));
    prepared.y_axis = cgmath::Cross(*normal, prepared.x_axis);
    for (const std::vector<Point3>& loop : loops) {
      for (const Point3& p : loop) prepared.bounds.Grow(p);
    }
    prepared.loops = std::move(loops);
  }
  return faces;
}

std::vector<LineInterval> LineIntervalsInFace(const IntersectionFace& face, const cgmath::Point3<double>& origin,
                                              const cgmath::Vector3<double>& direction,
                                              const IntersectionFace* cutting) {
  using intersect_geometry::kTolerance;
  using intersect_geometry::Point2;
  const double e = cgmath::Dot(direction, face.x_axis);
  const double f = cgmath::Dot(direction, face.y_axis);
  std::vector<std::vector<Point2>> loops;
  loops.reserve(face.loops.size());
  for (const std::vector<cgmath::Point3<double>>& loop : face.loops) {
    std::vector<Point2>& flat = loops.emplace_back();
    flat.reserve(loop.size());
    for (const cgmath::Point3<double>& p : loop) {
      const cgmath::Vector3<double> v = p - origin;
      flat.push_back({cgmath::Dot(v, face.x_axis), cgmath::Dot(v, face.y_axis)});
    }
  }
  const auto side = [&](const Point2& q) { return e * q.y - f * q.x; };
  const auto along = [&](const Point2& q) { return e * q.x + f * q.y; };
  struct Bound {
    double t;
    std::optional<cgmath::Point3<double>> at;
  };
  std::vector<Bound> bounds;
  for (size_t l = 0; l < loops.size(); ++l) {
    const std::vector<Point2>& loop = loops[l];
    for (size_t k = 0; k < loop.size(); ++k) {
      const size_t next = (k + 1) % loop.size();
      const Point2& q1 = loop[k];
      const Point2& q2 = loop[next];
      const double s1 = side(q1);
      const double s2 = side(q2);
      const auto corner = [&](size_t at) -> std::optional<cgmath::Point3<double>> {
        if (cutting == nullptr) return std::nullopt;
        return face.loops[l][at];
      };
      if (std::abs(s1) <= kTolerance) {
        bounds.push_back({along(q1), corner(k)});
        if (std::abs(s2) <= kTolerance) bounds.push_back({along(q2), corner(next)});
      } else if (std::abs(s2) <= kTolerance) {
        bounds.push_back({along(q2), corner(next)});
      } else if ((s1 < 0) != (s2 < 0)) {
        const double w = s1 / (s1 - s2);
        const std::optional<cgmath::Point3<double>> crossing =
            cutting == nullptr ? std::nullopt
                               : intersect_geometry::EdgeCrossing(face.loops[l][k], face.loops[l][next], *cutting);
        bounds.push_back({along({q1.x + (q2.x - q1.x) * w, q1.y + (q2.y - q1.y) * w}), crossing});
      }
    }
  }
  std::ranges::sort(bounds, {}, &Bound::t);
  std::vector<LineInterval> intervals;
  for (size_t k = 0; k + 1 < bounds.size(); ++k) {
    const double t0 = bounds[k].t;
    const double t1 = bounds[k + 1].t;
    if (t1 - t0 <= kTolerance) continue;
    const double t = (t0 + t1) / 2;
    if (!intersect_geometry::InsideOrOn(loops, {e * t, f * t})) continue;
    if (!intervals.empty() && t0 - intervals.back().end <= kTolerance) {
      intervals.back().end = t1;
      intervals.back().end_at = bounds[k + 1].at;
    } else {
      intervals.push_back({t0, t1, bounds[k].at, bounds[k + 1].at});
    }
  }
  return intervals;
}

void ClipLoopsToFace(std::span<const std::vector<cgmath::Point3<double>>> loops, const IntersectionFace& face,
                     std::vector<IntersectionSegment>& segments) {
  for (const std::vector<cgmath::Point3<double>>& loop : loops) {
    for (size_t k = 0; k < loop.size(); ++k) {
      const cgmath::Point3<double>& p = loop[k];
      const cgmath::Vector3<double> edge = loop[(k + 1) % loop.size()] - p;
      const double length = cgmath::Length(edge);
      if (length <= intersect_geometry::kTolerance) continue;
      const cgmath::Vector3<double> u = edge * (1.0 / length);
      for (const LineInterval& interval : LineIntervalsInFace(face, p, u, nullptr)) {
        const double start = std::max(interval.start, 0.0);
        const double end = std::min(interval.end, length);
        if (end - start > intersect_geometry::kTolerance) segments.push_back({p + u * start, p + u * end});
      }
    }
  }
}

bool IntersectFacePair(const IntersectionFace& a, const IntersectionFace& b,
                       std::vector<IntersectionSegment>& segments) {
  using intersect_geometry::kTolerance;
  const cgmath::Vector3<double> c = cgmath::Cross(a.normal, b.normal);
  const double c_squared = cgmath::Dot(c, c);
  if (c_squared <= kTolerance * kTolerance) {
    const double sign = cgmath::Dot(a.normal, b.normal) < 0 ? -1.0 : 1.0;
    if (std::abs(a.offset - sign * b.offset) > kTolerance) return false;
    const size_t before = segments.size();
    ClipLoopsToFace(a.loops, b, segments);
    ClipLoopsToFace(b.loops, a, segments);
    return segments.size() > before;
  }
  if (!intersect_geometry::Straddles(a, b) || !intersect_geometry::Straddles(b, a)) return false;
  const cgmath::Vector3<double> u = c * (1.0 / std::sqrt(c_squared));
  // The line is found about a's anchor: about the world's origin, far faces' offsets would put it off by their
  // rounding over the sine of the angle between them.
  const double b_offset = b.anchored_offset + cgmath::Dot(b.normal, b.anchor - a.anchor);
  const cgmath::Point3<double> on_both =
      a.anchor +
      (cgmath::Cross(b.normal, c) * a.anchored_offset + cgmath::Cross(c, a.normal) * b_offset) * (1.0 / c_squared);
  const cgmath::Point3<double> middle =
      cgmath::AsPoint((cgmath::AsVector(a.bounds.min) + cgmath::AsVector(a.bounds.max)) * 0.5);
  const cgmath::Point3<double> origin = on_both + u * cgmath::Dot(middle - on_both, u);
  // A segment ends where the line leaves a face through its boundary: at a corner, or where an edge of one face
  // crosses the other's plane, found from that edge and that plane alone. The segments of the two faces beside the
  // edge then end at one point, where points on the line of each would miss each other by their rounding over the
  // sine of the angle between the faces.
  const std::vector<LineInterval> in_a = LineIntervalsInFace(a, origin, u, &b);
  const std::vector<LineInterval> in_b = LineIntervalsInFace(b, origin, u, &a);
  size_t i = 0;
  size_t j = 0;
  while (i < in_a.size() && j < in_b.size()) {
    const bool a_starts = in_a[i].start >= in_b[j].start;
    const bool a_ends = in_a[i].end <= in_b[j].end;
    const double low = a_starts ? in_a[i].start : in_b[j].start;
    const double high = a_ends ? in_a[i].end : in_b[j].end;
    if (high - low > kTolerance) {
      const std::optional<cgmath::Point3<double>>& low_at = a_starts ? in_a[i].start_at : in_b[j].start_at;
      const std::optional<cgmath::Point3<double>>& high_at = a_ends ? in_a[i].end_at : in_b[j].end_at;
      segments.push_back({low_at.value_or(origin + u * low), high_at.value_or(origin + u * high)});
    }
    if (in_b[j].end <= in_a[i].end) {
      ++j;
    } else {
      ++i;
    }
  }
  return false;
}

}  // namespace model::detail
