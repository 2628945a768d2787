// Which canvas shape lies under a point: edges within a tolerance, insides of closed shapes, text boxes.
#include "detail/CanvasHitTest.h"

#include <algorithm>
#include <cmath>
#include <ranges>

namespace gui::detail {
namespace {

float Length(ImVec2 v) {
  return std::hypot(v.x, v.y);
}

// An open line needs at least one point, or size() - 1 wraps around to a huge count; Hits asks for
// two. For a closed shape the modulo joins the last point to the first.
bool NearEdges(std::span<const ImVec2> points, ImVec2 point, float tolerance, bool closed) {
  const size_t edges = closed ? points.size() : points.size() - 1;
  for (size_t i = 0; i < edges; ++i) {
    if (DistanceToSegment(point, points[i], points[(i + 1) % points.size()]) <= tolerance) return true;
  }
  return false;
}

// Even-odd rule with a ray toward increasing x.
bool Inside(std::span<const ImVec2> points, ImVec2 point) {
  bool inside = false;
  // j trails i by one and starts at the last point, so the closing edge is tested too.
  for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
    const ImVec2 a = points[i];
    const ImVec2 b = points[j];
    // Using > on both ends counts a corner at the ray's height once per crossing and skips level
    // edges, which would divide by zero. For a square from (0,0) to (10,10) and the point (5,5),
    // only the right edge lies beyond x = 5, so inside flips once.
    if ((a.y > point.y) != (b.y > point.y) && point.x < (b.x - a.x) * (point.y - a.y) / (b.y - a.y) + a.x) {
      inside = !inside;
    }
  }
  return inside;
}

bool Hits(const CanvasShape& shape, ImVec2 point, const TextMeasure& measure) {
  const float tolerance = std::max(4.0f, shape.width / 2);
  const std::span<const ImVec2> points = shape.points;
  switch (shape.kind) {
    case CanvasShapeKind::kPolyline:
      return points.size() >= 2 && shape.stroke && NearEdges(points, point, tolerance, false);
    case CanvasShapeKind::kPolygon:
      if (shape.fill && points.size() >= 3 && Inside(points, point)) return true;
      return points.size() >= 2 && shape.stroke && NearEdges(points, point, tolerance, true);
    case CanvasShapeKind::kCircle: {
      const float distance = Length({point.x - points[0].x, point.y - points[0].y});
      // With radius 20 and tolerance 4, an outline alone is hit at distances 16 to 24, so its
      // middle lets the point through; a fill adds 0 to 20.
      return (shape.fill && distance <= shape.radius) ||
             (shape.stroke && std::abs(distance - shape.radius) <= tolerance);
    }
    case CanvasShapeKind::kText: {
      const ImVec2 size = measure(shape.text);
      return point.x >= points[0].x && point.y >= points[0].y && point.x <= points[0].x + size.x &&
             point.y <= points[0].y + size.y;
    }
  }
  return false;
}

}  // namespace

float DistanceToSegment(ImVec2 point, ImVec2 a, ImVec2 b) {
  const ImVec2 ab{b.x - a.x, b.y - a.y};
  const float squared = ab.x * ab.x + ab.y * ab.y;
  // Both ends coincide, so there is no direction to project on and the division below would be by
  // zero.
  if (squared == 0) return Length({point.x - a.x, point.y - a.y});
  // s is the place of the nearest point along the segment, held to its ends. For a = (0,0), b =
  // (10,0) and point (13,4), 1.3 becomes 1 and the distance is that to b, 5.
  const float s = std::clamp(((point.x - a.x) * ab.x + (point.y - a.y) * ab.y) / squared, 0.0f, 1.0f);
  return Length({point.x - (a.x + s * ab.x), point.y - (a.y + s * ab.y)});
}

// Goes backwards because later shapes are drawn on top. Shapes without an id are passed over, so
// they do not block the ones below them. An empty result means nothing was hit.
std::string HitTest(std::span<const CanvasShape> shapes, ImVec2 point, const TextMeasure& measure) {
  for (const CanvasShape& shape : std::views::reverse(shapes)) {
    if (shape.id.empty() || shape.points.empty()) continue;
    if (Hits(shape, point, measure)) return shape.id;
  }
  return {};
}

}  // namespace gui::detail
