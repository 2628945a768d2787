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

// Loops of a union may meet at a point: a hole touching its outer loop or another hole, an outer loop touching
// itself, an island touching its hole. The filled area is pinched there, and a solid grown from it would have an
// edge shared by four faces. A small square turned on its corner, united at each such point, joins the pinched areas
// by a neck and pulls the loops apart; 1/16 font unit is far below any outline's flattening tolerance. A square can
// itself come to touch a loop, so the points are sought again with squares of twice the size, a few times at most.
constexpr ClipperLib::cInt kPinchRadius = 64;
constexpr int kPinchRounds = 4;

using Wide = __int128;  // grid coordinates reach 2^50, so their products need more than 64 bits

Wide Cross(const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b, const ClipperLib::IntPoint& p) {
  return Wide{b.X - a.X} * Wide{p.Y - a.Y} - Wide{b.Y - a.Y} * Wide{p.X - a.X};
}

bool Before(const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b) {
  return a.X < b.X || (a.X == b.X && a.Y < b.Y);
}

// Every point where two loops meet or a loop meets itself: a vertex passed twice, or a vertex on another edge.
std::vector<ClipperLib::IntPoint> PinchPoints(const ClipperLib::Paths& loops) {
  std::vector<ClipperLib::IntPoint> vertices;
  for (const ClipperLib::Path& loop : loops) vertices.insert(vertices.end(), loop.begin(), loop.end());
  std::ranges::sort(vertices, Before);
  std::vector<ClipperLib::IntPoint> pinches;
  for (size_t k = 1; k < vertices.size(); ++k) {
    if (vertices[k] == vertices[k - 1] && (pinches.empty() || !(pinches.back() == vertices[k])))
      pinches.push_back(vertices[k]);
  }
  for (const ClipperLib::Path& loop : loops) {
    for (size_t k = 0; k < loop.size(); ++k) {
      const ClipperLib::IntPoint& a = loop[k];
      const ClipperLib::IntPoint& b = loop[(k + 1) % loop.size()];
      const auto [low_y, high_y] = std::minmax(a.Y, b.Y);
      auto at = std::ranges::lower_bound(vertices, std::min(a, b, Before), Before);
      for (; at != vertices.end() && at->X <= std::max(a.X, b.X); ++at) {
        if (*at == a || *at == b || at->Y < low_y || at->Y > high_y || Cross(a, b, *at) != 0) continue;
        pinches.push_back(*at);
      }
    }
  }
  return pinches;
}

ClipperLib::Path Diamond(const ClipperLib::IntPoint& centre, ClipperLib::cInt radius) {
  return {{centre.X + radius, centre.Y},
          {centre.X, centre.Y + radius},
          {centre.X - radius, centre.Y},
          {centre.X, centre.Y - radius}};
}

// The union's loops come out with outer loops counter-clockwise and holes clockwise, so a square wound
// counter-clockwise and united with them fills what it covers under the non-zero rule.
void UniteWithoutPinches(const ClipperLib::Paths& paths, ClipperLib::PolyTree& tree) {
  ClipperLib::Clipper clipper;
  clipper.AddPaths(paths, ClipperLib::ptSubject, true);
  clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  for (int round = 0; round < kPinchRounds; ++round) {
    ClipperLib::Paths loops;
    ClipperLib::PolyTreeToPaths(tree, loops);
    const std::vector<ClipperLib::IntPoint> pinches = PinchPoints(loops);
    if (pinches.empty()) return;
    for (const ClipperLib::IntPoint& pinch : pinches) loops.push_back(Diamond(pinch, kPinchRadius << round));
    ClipperLib::Clipper again;
    again.AddPaths(loops, ClipperLib::ptSubject, true);
    again.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  }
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
  ClipperLib::PolyTree tree;
  UniteWithoutPinches(paths, tree);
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
