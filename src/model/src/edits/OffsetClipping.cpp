// The boundary offset's union and fallback offset on the polygon clipping library.
#include "edits/detail/OffsetClipping.h"

#include <clipper.hpp>
#include <cmath>

namespace model::detail {
namespace {

// Eight decimal places of plane units survive the integer grid.
constexpr double kOffsetGridScale = 1e8;
// Counted in multiples of the offset distance, so a sharp corner keeps its tip until that lies a
// million distances away.
constexpr double kOffsetMiterLimit = 1000000.0;

// Rounds to the nearest grid step: 0.123456789 becomes 12345679 and comes back from FromOffsetGrid
// as 0.12345679.
ClipperLib::Paths ToOffsetGrid(const std::vector<OffsetPolygon>& paths) {
  ClipperLib::Paths grid;
  grid.reserve(paths.size());
  for (const OffsetPolygon& path : paths) {
    ClipperLib::Path& out = grid.emplace_back();
    out.reserve(path.size());
    for (const OffsetPoint& p : path) {
      out.emplace_back(std::llround(p.x * kOffsetGridScale), std::llround(p.y * kOffsetGridScale));
    }
  }
  return grid;
}

std::vector<OffsetPolygon> FromOffsetGrid(const ClipperLib::Paths& grid) {
  std::vector<OffsetPolygon> paths;
  paths.reserve(grid.size());
  for (const ClipperLib::Path& path : grid) {
    OffsetPolygon& out = paths.emplace_back();
    out.reserve(path.size());
    for (const ClipperLib::IntPoint& p : path) {
      out.push_back({static_cast<double>(p.X) / kOffsetGridScale, static_cast<double>(p.Y) / kOffsetGridScale});
    }
  }
  return paths;
}

}  // namespace

std::vector<OffsetPolygon> UniteOffsetPaths(const std::vector<OffsetPolygon>& paths, bool negative_fill) {
  ClipperLib::Clipper clipper;
  // Keeps points in the middle of straight runs. Merged segments could span two raw segments, and
  // SourceSegments::Find would then match neither.
  clipper.PreserveCollinear(true);
  clipper.AddPaths(ToOffsetGrid(paths), ClipperLib::ptSubject, true);
  // Positive fill keeps regions that wind above zero, negative fill those below zero; the rest,
  // such as overlaps cut through a corner, drops out.
  const ClipperLib::PolyFillType fill = negative_fill ? ClipperLib::pftNegative : ClipperLib::pftPositive;
  ClipperLib::Paths united;
  clipper.Execute(ClipperLib::ctUnion, united, fill, fill);
  return FromOffsetGrid(united);
}

std::vector<OffsetPolygon> InflateOffsetPaths(const std::vector<OffsetPolygon>& paths, double distance) {
  ClipperLib::ClipperOffset offset(kOffsetMiterLimit, 0.0);
  offset.AddPaths(ToOffsetGrid(paths), ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
  ClipperLib::Paths inflated;
  // The library measures in grid steps, so a distance of 0.5 is passed as 50000000.
  offset.Execute(inflated, distance * kOffsetGridScale);
  return FromOffsetGrid(inflated);
}

// The area is signed, positive for counterclockwise, and in squared grid steps: a unit square
// gives 1e16. OffsetPlanarBoundary uses its sign.
double OffsetPathArea(const OffsetPolygon& path) {
  const ClipperLib::Paths grid = ToOffsetGrid({path});
  return ClipperLib::Area(grid.front());
}

}  // namespace model::detail
