// Highlighting a planar polygon in the overlay with a translucent fill and an outline.
#include "detail/PolygonOverlay.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

#include "drawing/OverlayCommand.h"
#include "foundation/geometry/PlaneProjection.h"
#include "foundation/geometry/PolygonNormal.h"
#include "foundation/geometry/Triangulate.h"

namespace tools::detail {
namespace {

// Fills a planar polygon with translucent triangles and then outlines its rings. The first ring
// gives the normal, from which two in-plane axes are made; all rings are flattened along them,
// triangulated in 2D, and the resulting indices pick the original 3D corners. The outline is drawn
// after the fill, and neither is drawn when the first ring yields no normal.
constexpr drawing::OverlayColor kHighlightFill{0.2f, 0.5f, 1.0f, 0.25f};
constexpr drawing::OverlayColor kHighlightOutline{0.1f, 0.35f, 1.0f, 1.0f};
constexpr float kHighlightOutlineWidth = 2;

// Unit axes spanning the plane with unit normal `normal`.
std::pair<cgmath::Vector3<double>, cgmath::Vector3<double>> PlaneAxesOf(const cgmath::Vector3<double>& normal) {
  // The helper must not run nearly parallel to the normal, or the cross product would be too short
  // to normalize. For normal (0, 0, 1) the helper is the x axis, giving u = (0, 1, 0) and v = (-1,
  // 0, 0), so u × v is the normal again.
  const cgmath::Vector3<double> helper =
      std::abs(normal.x) < 0.9 ? cgmath::Vector3<double>{1, 0, 0} : cgmath::Vector3<double>{0, 1, 0};
  const cgmath::Vector3<double> u = cgmath::Normalized(cgmath::Cross(normal, helper));
  return {u, cgmath::Cross(normal, u)};
}

}  // namespace

bool AppendPolygonTriangles(std::span<const std::vector<cgmath::Point3<double>>> rings,
                            std::vector<cgmath::Point3<double>>& triangles) {
  if (rings.empty()) return false;
  const std::optional<cgmath::Vector3<double>> normal = geometry::PolygonNormal(rings.front());
  if (!normal) return false;
  const auto [u, v] = PlaneAxesOf(*normal);
  const auto project = geometry::PlaneProjection::AboutFirstPoint(rings, u, v);
  std::vector<geometry::Ring> flat;
  std::vector<cgmath::Point3<double>> corners;
  flat.reserve(rings.size());
  for (const std::vector<cgmath::Point3<double>>& ring : rings) {
    geometry::Ring& projected = flat.emplace_back();
    projected.reserve(ring.size());
    for (const cgmath::Point3<double>& point : ring) {
      projected.push_back(project(point));
      // Kept in step with the flattened points, since triangle indices count through all rings in
      // order: with an outer ring of 4 points, index 5 is the second point of the first hole.
      corners.push_back(point);
    }
  }
  for (const uint32_t index : geometry::TriangulatePolygon(flat)) triangles.push_back(corners[index]);
  return true;
}

void DrawHighlightedPolygon(viewport::ToolView& view, std::span<const std::vector<cgmath::Point3<double>>> rings) {
  std::vector<cgmath::Point3<double>> triangles;
  if (!AppendPolygonTriangles(rings, triangles)) return;
  view.SetOverlayColor(kHighlightFill);
  view.DrawOverlayPrimitives(drawing::kPathTriangles, triangles);

  view.SetOverlayColor(kHighlightOutline);
  view.SetOverlayLineWidth(kHighlightOutlineWidth);
  view.SetOverlayLineStyle(0);
  for (const std::vector<cgmath::Point3<double>>& ring : rings) {
    if (ring.empty()) continue;
    std::vector<cgmath::Point3<double>> closed(ring);
    // The strip does not close itself, so the first point is repeated at the end.
    closed.push_back(ring.front());
    view.DrawOverlayLineStrip(closed);
  }
}

}  // namespace tools::detail
