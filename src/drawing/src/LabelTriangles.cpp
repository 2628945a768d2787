// Glyph outlines flattened into rings, grouped into outer rings with their holes and split into triangles.
#include "drawing/LabelTriangles.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>

#include "detail/LabelLayout.h"
#include "foundation/geometry/Triangulate.h"

namespace drawing {

namespace {

using GlyphPixel = cgmath::Point2<double>;

constexpr double kFlatteningTolerancePixels = 0.1;

// Font units to label pixels: x right from the pen position, y down from the line's top.
struct GlyphFrame {
  double scale = 0;
  double pen_x = 0;
  double baseline = 0;
  GlyphPixel operator()(double x, double y) const { return {pen_x + x * scale, baseline - y * scale}; }
};

double GlyphDistance(const GlyphPixel& a, const GlyphPixel& b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

// Pieces enough that a curve whose control points bend by `bend` (the largest second difference) strays from its
// chords by at most the tolerance.
int GlyphCurvePieces(double bend) {
  const double pieces = std::ceil(std::sqrt(bend / (4 * kFlatteningTolerancePixels)));
  return std::clamp(static_cast<int>(pieces), 1, 64);
}

void AddQuadratic(geometry::Ring& ring, const GlyphPixel& p0, const GlyphPixel& p1, const GlyphPixel& p2) {
  const int pieces = GlyphCurvePieces(GlyphDistance(p0 + p2, p1 + p1));
  for (int i = 1; i <= pieces; ++i) {
    const double t = static_cast<double>(i) / pieces;
    const double s = 1 - t;
    ring.push_back(p0 * (s * s) + p1 * (2 * s * t) + p2 * (t * t));
  }
}

void AddCubic(geometry::Ring& ring, const GlyphPixel& p0, const GlyphPixel& p1, const GlyphPixel& p2,
              const GlyphPixel& p3) {
  const double bend = 3 * std::max(GlyphDistance(p0 + p2, p1 + p1), GlyphDistance(p1 + p3, p2 + p2));
  const int pieces = GlyphCurvePieces(bend);
  for (int i = 1; i <= pieces; ++i) {
    const double t = static_cast<double>(i) / pieces;
    const double s = 1 - t;
    ring.push_back(p0 * (s * s * s) + p1 * (3 * s * s * t) + p2 * (3 * s * t * t) + p3 * (t * t * t));
  }
}

std::vector<geometry::Ring> GlyphRings(const stbtt_fontinfo& info, int glyph, const GlyphFrame& frame) {
  stbtt_vertex* vertices = nullptr;
  const int count = stbtt_GetGlyphShape(&info, glyph, &vertices);
  std::vector<geometry::Ring> rings;
  GlyphPixel last{};
  for (int i = 0; i < count; ++i) {
    const stbtt_vertex& v = vertices[i];
    const GlyphPixel to = frame(v.x, v.y);
    switch (v.type) {
      case STBTT_vmove:
        rings.emplace_back().push_back(to);
        break;
      case STBTT_vline:
        if (!rings.empty()) rings.back().push_back(to);
        break;
      case STBTT_vcurve:
        if (!rings.empty()) AddQuadratic(rings.back(), last, frame(v.cx, v.cy), to);
        break;
      case STBTT_vcubic:
        if (!rings.empty()) AddCubic(rings.back(), last, frame(v.cx, v.cy), frame(v.cx1, v.cy1), to);
        break;
      default:
        break;
    }
    last = to;
  }
  stbtt_FreeShape(&info, vertices);
  std::erase_if(rings, [](const geometry::Ring& ring) { return ring.size() < 3; });
  return rings;
}

double RingArea(const geometry::Ring& ring) {
  double twice = 0;
  for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    twice += ring[j].x * ring[i].y - ring[i].x * ring[j].y;
  }
  return twice / 2;
}

bool RingContains(const geometry::Ring& ring, const GlyphPixel& p) {
  bool inside = false;
  for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const GlyphPixel& a = ring[i];
    const GlyphPixel& b = ring[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
  }
  return inside;
}

// Outer rings turn one way and holes the other; the largest ring of a glyph is an outer one. Each hole goes with the
// smallest outer ring around it; a hole outside every outer ring is left out.
std::vector<std::vector<geometry::Ring>> GroupGlyphRings(std::vector<geometry::Ring> rings) {
  std::vector<double> areas;
  for (const geometry::Ring& ring : rings) areas.push_back(RingArea(ring));
  const auto largest = std::ranges::max_element(areas, {}, [](double a) { return std::abs(a); });
  const bool outer_positive = *largest > 0;

  std::vector<std::vector<geometry::Ring>> polygons;
  std::vector<size_t> outer_of_polygon;
  for (size_t i = 0; i < rings.size(); ++i) {
    if ((areas[i] > 0) == outer_positive) {
      outer_of_polygon.push_back(i);
      polygons.push_back({rings[i]});
    }
  }
  for (size_t i = 0; i < rings.size(); ++i) {
    if ((areas[i] > 0) == outer_positive) continue;
    std::optional<size_t> around;
    for (size_t k = 0; k < polygons.size(); ++k) {
      const size_t outer = outer_of_polygon[k];
      if (!RingContains(rings[outer], rings[i].front())) continue;
      if (!around || std::abs(areas[outer]) < std::abs(areas[outer_of_polygon[*around]])) around = k;
    }
    if (around) polygons[*around].push_back(std::move(rings[i]));
  }
  return polygons;
}

void AppendPolygonTriangles(std::span<const geometry::Ring> polygon, std::vector<cgmath::Point2<float>>& triangles) {
  std::vector<GlyphPixel> points;
  for (const geometry::Ring& ring : polygon) points.insert(points.end(), ring.begin(), ring.end());
  for (const uint32_t index : geometry::TriangulatePolygon(polygon)) {
    triangles.push_back({static_cast<float>(points[index].x), static_cast<float>(points[index].y)});
  }
}

}  // namespace

std::vector<cgmath::Point2<float>> LabelTriangles(std::string_view label, float font_size,
                                                  std::string_view /*font_family*/) {
  const detail::LabelLayout layout = detail::LayOutLabel(label, font_size);
  std::vector<cgmath::Point2<float>> triangles;
  if (layout.font == nullptr) return triangles;
  for (const detail::PlacedGlyph& placed : layout.glyphs) {
    const GlyphFrame frame{layout.scale, placed.pen_x, layout.ascent + placed.line * layout.line_height};
    std::vector<geometry::Ring> rings = GlyphRings(layout.font->info, placed.glyph, frame);
    if (rings.empty()) continue;
    for (const auto& polygon : GroupGlyphRings(std::move(rings))) AppendPolygonTriangles(polygon, triangles);
  }
  return triangles;
}

}  // namespace drawing
