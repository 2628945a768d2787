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

struct PathPolygon {
  const ClipperLib::Path* outer = nullptr;
  std::vector<const ClipperLib::Path*> holes;
};

// Islands inside a polygon's holes come before it.
void AddOuter(const ClipperLib::PolyNode& outer, std::vector<PathPolygon>& result) {
  PathPolygon polygon{&outer.Contour, {}};
  for (const ClipperLib::PolyNode* hole : outer.Childs) {
    polygon.holes.push_back(&hole->Contour);
    for (const ClipperLib::PolyNode* island : hole->Childs) AddOuter(*island, result);
  }
  result.push_back(std::move(polygon));
}

// Whether the loop lies inside `outer`, touching it at most. The loops of a union never cross, so the first point
// off the outer's boundary decides.
bool LiesInside(const ClipperLib::Path& loop, const ClipperLib::Path& outer) {
  for (const ClipperLib::IntPoint& p : loop) {
    const int where = ClipperLib::PointInPolygon(p, outer);
    if (where != -1) return where == 1;
  }
  return true;
}

// The clipper can give a hole to an outer loop it lies outside of (seen on a sliver beside the hole's real outer).
// Such a hole wound as outer loops are is an outer loop of its own, put first as it may lie in another's hole. Any
// other goes to the smallest outer loop that holds it, unless it lies in a hole there too, where, as outside every
// outer loop, it bounds nothing filled and is dropped.
void GiveStrayHolesHomes(std::vector<PathPolygon>& polygons) {
  std::vector<const ClipperLib::Path*> stray;
  for (PathPolygon& polygon : polygons) {
    std::erase_if(polygon.holes, [&](const ClipperLib::Path* hole) {
      if (LiesInside(*hole, *polygon.outer)) return false;
      stray.push_back(hole);
      return true;
    });
  }
  for (const ClipperLib::Path* hole : stray) {
    if (ClipperLib::Orientation(*hole)) {
      polygons.insert(polygons.begin(), PathPolygon{hole, {}});
      continue;
    }
    PathPolygon* home = nullptr;
    for (PathPolygon& polygon : polygons) {
      if (!LiesInside(*hole, *polygon.outer)) continue;
      if (home == nullptr || std::abs(ClipperLib::Area(*polygon.outer)) < std::abs(ClipperLib::Area(*home->outer)))
        home = &polygon;
    }
    if (home == nullptr) continue;
    const bool in_hole =
        std::ranges::any_of(home->holes, [&](const ClipperLib::Path* other) { return LiesInside(*hole, *other); });
    if (!in_hole) home->holes.push_back(hole);
  }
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
  std::vector<PathPolygon> polygons;
  for (const ClipperLib::PolyNode* outer : tree.Childs) AddOuter(*outer, polygons);
  GiveStrayHolesHomes(polygons);
  std::vector<TextPolygon> result;
  result.reserve(polygons.size());
  for (const PathPolygon& polygon : polygons) {
    TextPolygon& made = result.emplace_back(TextPolygon{ToContour(*polygon.outer, true), {}});
    for (const ClipperLib::Path* hole : polygon.holes) made.holes.push_back(ToContour(*hole, false));
  }
  return result;
}

}  // namespace fonts
