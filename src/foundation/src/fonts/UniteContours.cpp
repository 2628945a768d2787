// Uniting a glyph's flattened contours into polygons with holes.
#include <algorithm>
#include <cmath>
#include <polyclipping/clipper.hpp>
#include <ranges>

#include "fonts/detail/SignedArea.h"
#include "foundation/fonts/TextOutlines.h"

namespace fonts {
namespace {

constexpr double kGrid = 1024;  // points are united on a grid of 1/1024 font unit
// Glyph coordinates are 16-bit; anything beyond this would overflow the clipper's integer range and is no outline.
constexpr double kLimit = 1e12;

bool IsInRange(const Contour& contour) {
  return std::ranges::all_of(contour, [](const cgmath::Point2<double>& p) {
    return std::abs(p.x) <= kLimit && std::abs(p.y) <= kLimit;  // false for NaN too
  });
}

Contour ToContour(const ClipperLib::Path& path, bool counterClockwise) {
  Contour contour;
  contour.reserve(path.size());
  for (const ClipperLib::IntPoint& p : path) contour.push_back({double(p.X) / kGrid, double(p.Y) / kGrid});
  if ((detail::SignedArea(contour) > 0) != counterClockwise) std::ranges::reverse(contour);
  return contour;
}

void AddOuter(const ClipperLib::PolyNode& outer, std::vector<TextPolygon>& result) {
  TextPolygon polygon{ToContour(outer.Contour, true), {}};
  for (const ClipperLib::PolyNode* hole : outer.Childs) {
    polygon.holes.push_back(ToContour(hole->Contour, false));
    for (const ClipperLib::PolyNode* island : hole->Childs) AddOuter(*island, result);
  }
  result.push_back(std::move(polygon));
}

}  // namespace

std::vector<TextPolygon> UniteContours(const std::vector<Contour>& contours) {
  ClipperLib::Paths paths;
  for (const Contour& contour : contours) {
    if (!IsInRange(contour)) continue;
    ClipperLib::Path& path = paths.emplace_back();
    for (const auto& p : contour)
      path.push_back({static_cast<ClipperLib::cInt>(std::llround(p.x * kGrid)),
                      static_cast<ClipperLib::cInt>(std::llround(p.y * kGrid))});
  }
  ClipperLib::Clipper clipper;
  clipper.AddPaths(paths, ClipperLib::ptSubject, true);
  ClipperLib::PolyTree tree;
  clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  std::vector<TextPolygon> result;
  for (const ClipperLib::PolyNode* outer : tree.Childs) AddOuter(*outer, result);
  return result;
}

}  // namespace fonts
