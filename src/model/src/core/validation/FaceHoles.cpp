// Whether the holes of a face are usable: proper loops strictly inside the outer loop and, in the strict mode,
// apart from each other.
#include "core/validation/detail/FaceHoles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/detail/FaceLoops.h"
#include "core/detail/ModelState.h"
#include "core/detail/PlanarPolygon.h"
#include "foundation/geometry/PolygonNormal.h"

namespace model::detail {
namespace {
namespace face_holes {

using Point2D = cgmath::Point2<double>;
using Polygon2D = std::vector<Point2D>;

double Dot(const Point2D& a, const Point2D& b) {
  return a.x * b.x + a.y * b.y;
}
double Cross(const Point2D& a, const Point2D& b) {
  return a.x * b.y - a.y * b.x;
}
double Length(const Point2D& v) {
  return std::hypot(v.x, v.y);
}

// One value above the tolerance and the other below its negative.
bool StrictlyOpposite(double a, double b) {
  return (a > kPlanarTolerance && b < -kPlanarTolerance) || (a < -kPlanarTolerance && b > kPlanarTolerance);
}

PointClass Classify(const Point2D& x, std::span<const Point2D> q) {
  for (size_t j = 0; j < q.size(); ++j) {
    const Point2D& start = q[j];
    const Point2D along = q[(j + 1) % q.size()] - start;
    const double length_squared = Dot(along, along);
    Point2D nearest = start;
    if (std::sqrt(length_squared) > kPlanarTolerance) {
      nearest = start + along * std::clamp(Dot(x - start, along) / length_squared, 0.0, 1.0);
    }
    if (Length(x - nearest) <= kPlanarTolerance) return PointClass::kOnBoundary;
  }
  return PointInPolygon2D(q, x) ? PointClass::kInside : PointClass::kOutside;
}

// The axis-aligned box of a polygon or an edge, grown beyond the tolerances and the rounding of the tests, so that
// two polygons whose boxes are apart can neither cross nor hold a point inside each other, and a point outside an
// edge's box is not near that edge.
struct Box2D {
  double min_x = std::numeric_limits<double>::infinity();
  double min_y = std::numeric_limits<double>::infinity();
  double max_x = -std::numeric_limits<double>::infinity();
  double max_y = -std::numeric_limits<double>::infinity();

  explicit Box2D(std::span<const Point2D> polygon) {
    for (const Point2D& p : polygon) {
      min_x = std::min(min_x, p.x);
      min_y = std::min(min_y, p.y);
      max_x = std::max(max_x, p.x);
      max_y = std::max(max_y, p.y);
    }
    const double magnitude = std::max({std::abs(min_x), std::abs(min_y), std::abs(max_x), std::abs(max_y)});
    const double margin = 2 * kPlanarTolerance + 1e-14 * magnitude;
    min_x -= margin;
    min_y -= margin;
    max_x += margin;
    max_y += margin;
  }
  bool Overlaps(const Box2D& other) const {
    return min_x <= other.max_x && other.min_x <= max_x && min_y <= other.max_y && other.min_y <= max_y;
  }
};

// The pairs (later, earlier) of holes whose boxes overlap, by later then earlier index: the only pairs the strict
// test can fail, found by a sweep along x so that many small holes cost little.
std::vector<std::pair<size_t, size_t>> OverlappingHolePairs(const std::vector<Polygon2D>& holes) {
  std::vector<Box2D> boxes;
  boxes.reserve(holes.size());
  for (const Polygon2D& hole : holes) boxes.emplace_back(hole);
  std::vector<size_t> by_min_x(holes.size());
  for (size_t i = 0; i < by_min_x.size(); ++i) by_min_x[i] = i;
  std::ranges::sort(by_min_x, [&](size_t a, size_t b) { return boxes[a].min_x < boxes[b].min_x; });
  std::vector<std::pair<size_t, size_t>> pairs;
  std::vector<size_t> open;
  for (const size_t i : by_min_x) {
    std::erase_if(open, [&](size_t k) { return boxes[k].max_x < boxes[i].min_x; });
    for (const size_t k : open) {
      if (boxes[i].Overlaps(boxes[k])) pairs.emplace_back(std::max(i, k), std::min(i, k));
    }
    open.push_back(i);
  }
  std::ranges::sort(pairs);
  return pairs;
}

// Too few points, a non-finite area, or too little area for its perimeter to be told from a line.
bool IsDegenerateHole(const Polygon2D& hole) {
  if (hole.size() < 3) return true;
  const double area = std::abs(SignedArea2D(hole));
  if (!std::isfinite(area)) return true;
  double perimeter = 0.0;
  for (size_t i = 0; i < hole.size(); ++i) perimeter += Length(hole[(i + 1) % hole.size()] - hole[i]);
  return area <= 5e-13 && area <= 0.5 * kPlanarTolerance * perimeter;
}

// The boxes of the outer loop's edges, for finding the edges that come near a hole.
std::vector<Box2D> EdgeBoxes(const Polygon2D& polygon) {
  std::vector<Box2D> boxes;
  boxes.reserve(polygon.size());
  for (size_t i = 0; i < polygon.size(); ++i) {
    const std::array<Point2D, 2> edge = {polygon[i], polygon[(i + 1) % polygon.size()]};
    boxes.emplace_back(edge);
  }
  return boxes;
}

// The hole neither crosses nor runs along the outer loop and has no point outside it. A hole that no edge of the
// outer loop comes near lies wholly on one side of that loop, so its first point tells.
bool LiesInsideOuter(const Polygon2D& outer, std::span<const Box2D> outer_edge_boxes, const Polygon2D& hole) {
  const Box2D box(hole);
  if (std::ranges::none_of(outer_edge_boxes, [&](const Box2D& edge) { return edge.Overlaps(box); })) {
    return PointInPolygon2D(outer, hole.front());
  }
  return !BoundariesCross(outer, hole) && !HasPointOfClass(hole, outer, PointClass::kOutside);
}

bool HolesOverlapOrNest(const Polygon2D& hole, const Polygon2D& earlier) {
  return BoundariesCross(hole, earlier) || HasPointOfClass(hole, earlier, PointClass::kInside) ||
         HasPointOfClass(earlier, hole, PointClass::kInside);
}

}  // namespace face_holes
}  // namespace

ModelError MakeFaceHoleError(EntityId face, uint64_t context, std::string_view reason) {
  return ModelError(ModelError::kGeometry, "face " + std::to_string(face.GetValue()) + " " + std::string(reason),
                    {face.GetValue()}, {context});
}

bool BoundariesCross(std::span<const cgmath::Point2<double>> a, std::span<const cgmath::Point2<double>> b) {
  using face_holes::Cross;
  using face_holes::Dot;
  if (a.empty() || b.empty()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const face_holes::Point2D& a_start = a[i];
    const face_holes::Point2D& a_end = a[(i + 1) % a.size()];
    const double a_length = face_holes::Length(a_end - a_start);
    if (!(a_length > kPlanarTolerance)) continue;
    const face_holes::Point2D u = (a_end - a_start) * (1.0 / a_length);
    for (size_t j = 0; j < b.size(); ++j) {
      const face_holes::Point2D& b_start = b[(j + b.size() - 1) % b.size()];
      const face_holes::Point2D& b_end = b[j];
      const double d_start = Cross(u, b_start - a_start);
      const double d_end = Cross(u, b_end - a_start);
      if (std::abs(d_start) <= kPlanarTolerance && std::abs(d_end) <= kPlanarTolerance) {
        const double s_start = Dot(b_start - a_start, u);
        const double s_end = Dot(b_end - a_start, u);
        const double low = std::max(std::min(s_start, s_end), 0.0);
        const double high = std::min(std::max(s_start, s_end), a_length);
        if (high - low > kPlanarTolerance) return true;
        continue;
      }
      if (!face_holes::StrictlyOpposite(d_start, d_end)) continue;
      const double b_length = face_holes::Length(b_end - b_start);
      if (!(b_length > kPlanarTolerance)) continue;
      const face_holes::Point2D v = (b_end - b_start) * (1.0 / b_length);
      if (face_holes::StrictlyOpposite(Cross(v, a_start - b_start), Cross(v, a_end - b_start))) return true;
    }
  }
  return false;
}

bool HasPointOfClass(std::span<const cgmath::Point2<double>> p, std::span<const cgmath::Point2<double>> q,
                     PointClass wanted) {
  std::vector<double> cuts;
  for (size_t i = 0; i < p.size(); ++i) {
    const face_holes::Point2D& start = p[i];
    if (face_holes::Classify(start, q) == wanted) return true;
    const face_holes::Point2D along = p[(i + 1) % p.size()] - start;
    const double length = face_holes::Length(along);
    if (!(length > kPlanarTolerance)) continue;
    const face_holes::Point2D u = along * (1.0 / length);
    cuts.assign({0.0, length});
    for (const face_holes::Point2D& vertex : q) {
      const face_holes::Point2D offset = vertex - start;
      const double position = face_holes::Dot(offset, u);
      if (position > kPlanarTolerance && position < length - kPlanarTolerance &&
          std::abs(face_holes::Cross(u, offset)) <= kPlanarTolerance) {
        cuts.push_back(position);
      }
    }
    std::ranges::sort(cuts);
    for (size_t k = 1; k < cuts.size(); ++k) {
      if (!(cuts[k] - cuts[k - 1] > kPlanarTolerance)) continue;
      if (face_holes::Classify(start + u * ((cuts[k - 1] + cuts[k]) / 2), q) == wanted) return true;
    }
  }
  return false;
}

std::optional<ModelError> CheckFaceHoles(const ModelState& state, EntityId face, uint64_t context, int32_t hole_mode) {
  if (state.entities[face].payload.Get<FaceRecord>().loops.size() <= 1) return std::nullopt;
  const PolygonSet loops = FaceLoopPolygons(state, face, cgmath::Affine3<double>());
  const std::optional<cgmath::Vector3<double>> normal = geometry::PolygonNormal(loops.front());
  if (!normal) return MakeFaceHoleError(face, context, "has no usable outer boundary for its holes");
  const Plane frame = MakeAuxiliaryAxisFrame(loops.front().front(), *normal);

  std::vector<face_holes::Polygon2D> projected;
  projected.reserve(loops.size());
  for (const std::vector<cgmath::Point3<double>>& loop : loops) {
    face_holes::Polygon2D& polygon = projected.emplace_back();
    polygon.reserve(loop.size());
    for (const cgmath::Point3<double>& point : loop) {
      const face_holes::Point2D p = frame.Project(point);
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
        return MakeFaceHoleError(face, context, "has a non-finite hole projection");
      }
      polygon.push_back(p);
    }
  }
  const face_holes::Polygon2D outer = std::move(projected.front());
  projected.erase(projected.begin());
  const std::vector<face_holes::Polygon2D>& holes = projected;

  const std::vector<face_holes::Box2D> outer_edge_boxes = face_holes::EdgeBoxes(outer);
  const bool strict = hole_mode == kStrictHoleMode;
  const std::vector<std::pair<size_t, size_t>> pairs =
      strict ? face_holes::OverlappingHolePairs(holes) : std::vector<std::pair<size_t, size_t>>{};
  auto pair = pairs.begin();
  for (size_t i = 0; i < holes.size(); ++i) {
    if (face_holes::IsDegenerateHole(holes[i])) {
      return MakeFaceHoleError(face, context, "has a degenerate hole boundary");
    }
    if (!face_holes::LiesInsideOuter(outer, outer_edge_boxes, holes[i])) {
      return MakeFaceHoleError(face, context, "has a hole crossing, coinciding with, or outside its outer boundary");
    }
    for (; pair != pairs.end() && pair->first == i; ++pair) {
      if (face_holes::HolesOverlapOrNest(holes[i], holes[pair->second])) {
        return MakeFaceHoleError(face, context, "has overlapping or nested holes");
      }
    }
  }
  return std::nullopt;
}

}  // namespace model::detail
