// A glyph's outline as contours: curves cut into segments, no point repeated.
#include <algorithm>
#include <cmath>
#include <ranges>

#include "fonts/detail/SignedArea.h"
#include "foundation/fonts/TextOutlines.h"

namespace fonts {
namespace {

using Point = cgmath::Point2<double>;

constexpr double kMaxSegments = 4096;

double Length(double x, double y) {
  return std::hypot(x, y);
}

// Wang's formula: the fewest segments keeping the polyline within `tolerance` of a curve whose second differences
// are at most `bend` long; capped so that a tiny tolerance cannot exhaust memory.
int SegmentCount(double bend, double factor, double tolerance) {
  const double n = std::ceil(std::sqrt(bend * factor / (8 * tolerance)));
  if (!(n >= 1)) return 1;  // also a NaN from a tolerance that is not positive
  return static_cast<int>(std::min(n, kMaxSegments));
}

// Below this share of the square of its extent, a contour's area is what rounding leaves of points on one line.
constexpr double kFlatShare = 1e-9;

// Fewer than three points, or an area that is nothing next to the contour's size.
bool IsDegenerate(const Contour& contour) {
  if (contour.size() < 3) return true;
  const auto [min_x, max_x] = std::ranges::minmax(contour | std::views::transform(&Point::x));
  const auto [min_y, max_y] = std::ranges::minmax(contour | std::views::transform(&Point::y));
  const double extent = std::max(max_x - min_x, max_y - min_y);
  return !(std::abs(detail::SignedArea(contour)) > kFlatShare * extent * extent);
}

// A segment of no length adds no point: a point equal to the last one is left out.
void AddPoint(Contour& contour, Point p) {
  if (contour.empty() || contour.back() != p) contour.push_back(p);
}

}  // namespace

std::vector<Contour> FlattenGlyph(const FontFace& face, int glyph, double tolerance) {
  stbtt_vertex* vertices = nullptr;
  const int count = stbtt_GetGlyphShape(&face.info, glyph, &vertices);
  std::vector<Contour> contours;
  Point current{0, 0};
  for (int i = 0; i < count; ++i) {
    const stbtt_vertex& v = vertices[i];
    const Point p{double(v.x), double(v.y)};
    if (v.type == STBTT_vmove) {
      contours.push_back({p});
    } else if (!contours.empty()) {
      Contour& contour = contours.back();
      const Point q = current;
      if (v.type == STBTT_vline) {
        AddPoint(contour, p);
      } else if (v.type == STBTT_vcurve) {
        const Point c{double(v.cx), double(v.cy)};
        const int n = SegmentCount(Length(q.x - 2 * c.x + p.x, q.y - 2 * c.y + p.y), 2, tolerance);
        for (int j = 1; j <= n; ++j) {
          const double t = double(j) / n, s = 1 - t;
          AddPoint(contour, {s * s * q.x + 2 * s * t * c.x + t * t * p.x, s * s * q.y + 2 * s * t * c.y + t * t * p.y});
        }
      } else if (v.type == STBTT_vcubic) {
        const Point c1{double(v.cx), double(v.cy)}, c2{double(v.cx1), double(v.cy1)};
        const double d1 = Length(q.x - 2 * c1.x + c2.x, q.y - 2 * c1.y + c2.y);
        const double d2 = Length(c1.x - 2 * c2.x + p.x, c1.y - 2 * c2.y + p.y);
        const int n = SegmentCount(std::max(d1, d2), 6, tolerance);
        for (int j = 1; j <= n; ++j) {
          const double t = double(j) / n, s = 1 - t;
          const double a = s * s * s, b = 3 * s * s * t, c = 3 * s * t * t, d = t * t * t;
          AddPoint(contour, {a * q.x + b * c1.x + c * c2.x + d * p.x, a * q.y + b * c1.y + c * c2.y + d * p.y});
        }
      }
    }
    current = p;
  }
  stbtt_FreeShape(&face.info, vertices);

  for (Contour& contour : contours)
    if (contour.size() >= 2 && contour.back() == contour.front()) contour.pop_back();
  std::erase_if(contours, IsDegenerate);
  return contours;
}

}  // namespace fonts
