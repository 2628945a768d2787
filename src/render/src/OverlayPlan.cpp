// Which overlay commands a pass draws, and the draws it makes of them.
#include <algorithm>
#include <variant>

#include "detail/OverlayGeometry.h"
#include "render/OverlayRenderer.h"

namespace render::detail {

namespace {

using PlanPoints = std::vector<cgmath::Point3<double>>;

// Guides are cut and dashed in chunks, so that one draw never holds an unbounded number of them.
constexpr size_t kInfiniteLineChunk = 256;

// Drops one or two trailing points that form no triangle: 8 points become 6. The result is a view
// into the caller's points, so they must outlive it.
template <typename T>
std::span<const T> WholeTriangles(std::span<const T> points) {
  return points.first(points.size() - points.size() % 3);
}

// Adds one draw per path, possibly without points when dashing leaves nothing visible;
// PlanOverlayDraws removes those afterwards.
void PlanWorldPath(const drawing::OverlayWorldPath& path, const drawing::FrameSnapshot& frame,
                   const ViewConstants& view, std::vector<OverlayDraw>& draws) {
  const drawing::OverlayStyle& style = path.style;
  // Yields triples for triangles and pairs for the line kinds, the layouts that the fill and line
  // draws below expect.
  PlanPoints points = WorldPathPoints(path.kind, path.points);
  if (path.kind == drawing::kPathTriangles) {
    draws.push_back({.kind = style.fill_style != 0 ? OverlayDrawKind::kStippleFill : OverlayDrawKind::kSolidFill,
                     .points = std::move(points),
                     .color = style.color,
                     .depth_tested = !style.on_top});
    return;
  }
  // A strip arrives here as pairs that repeat each inner point, which is how SplitWorldDashes
  // recognizes a corner and runs the pattern across it.
  draws.push_back({.kind = OverlayDrawKind::kLines,
                   .points = SplitWorldDashes(points, style.line_style, view.view_projection, frame.size),
                   .color = style.color,
                   .line_width = style.line_width,
                   .depth_tested = !style.on_top});
}

// The path's points are offsets from an origin resolved for this view; without an origin nothing
// is drawn. Dashes are cut before the points are turned into world points, so their lengths are
// measured in screen units and not in the world.
void PlanScreenPath(const drawing::OverlayScreenPath& path, const drawing::FrameSnapshot& frame,
                    const ViewConstants& view, std::vector<OverlayDraw>& draws) {
  const std::optional<cgmath::Point2<float>> origin = ResolveScreenOrigin(frame, view, path.placement);
  if (!origin) return;
  const bool triangles = path.kind == drawing::kPathTriangles;
  std::vector<cgmath::Point2<float>> offsets;
  if (triangles) {
    // The explicit span is needed because template deduction does not look through the conversion
    // from a container.
    const auto whole = WholeTriangles(std::span(path.points));
    offsets.assign(whole.begin(), whole.end());
  } else {
    offsets = SplitScreenDashes(path.kind, path.points, path.line_style);
  }
  PlanPoints points;
  points.reserve(offsets.size());
  for (const cgmath::Point2<float>& q : offsets) {
    // World points let screen paths use the same draws and the same view projection as world
    // paths.
    points.push_back(ScreenPointToWorld({double{q.x} + origin->x, double{q.y} + origin->y}, frame, view));
  }
  // For lines the kind is not set below, so they rely on the default kind of OverlayDraw.
  OverlayDraw draw{.points = std::move(points), .color = path.color, .depth_tested = false};
  if (triangles) {
    draw.kind = path.fill_style == 1 ? OverlayDrawKind::kStippleFill : OverlayDrawKind::kSolidFill;
  } else {
    draw.line_width = path.line_width;
  }
  draws.push_back(std::move(draw));
}

void PlanInfiniteLines(const drawing::OverlayInfiniteLines& guides, const drawing::FrameSnapshot& frame,
                       const ViewConstants& view, std::vector<OverlayDraw>& draws) {
  const std::span<const drawing::OverlayLine> lines(guides.lines);
  // Each chunk becomes a draw of its own: 600 guides give chunks of 256, 256 and 88. The min keeps
  // the last subspan inside the list, which subspan requires.
  for (size_t first = 0; first < lines.size(); first += kInfiniteLineChunk) {
    const PlanPoints pieces = ClipAndSplitInfiniteLines(
        lines.subspan(first, std::min(kInfiniteLineChunk, lines.size() - first)), frame, view);
    // The pieces of one guide share their cut points, so the dashes run on across the near and far
    // planes. These are the draws that ask for the depth clamp, which relies on that cutting.
    draws.push_back({.kind = OverlayDrawKind::kLines,
                     .points = SplitWorldDashes(pieces, guides.line_style, view.view_projection, frame.size),
                     .color = guides.color,
                     .line_width = guides.line_width,
                     .depth_tested = true,
                     .depth_clamp = true});
  }
}

}  // namespace

// Assigns a command to a single pass. A caller must keep all_fills the same for the passes of one
// frame, since a change in between could draw a triangle path twice or not at all.
bool OverlayPassDraws(const drawing::OverlayCommand& command, uint32_t pass, bool all_fills) {
  if (const auto* path = std::get_if<drawing::OverlayWorldPath>(&command)) {
    // Triangles of fill style 1 go to the fill pass in either case; all_fills moves the remaining
    // triangle paths there as well.
    const bool fill = path->kind == drawing::kPathTriangles && (path->style.fill_style == 1 || all_fills);
    return pass == (fill ? kOverlayFillPass : kOverlayWorldPass);
  }
  if (std::holds_alternative<drawing::OverlayScreenPath>(command)) return pass == kOverlayScreenPass;
  if (std::holds_alternative<drawing::OverlayPoints>(command) ||
      std::holds_alternative<drawing::OverlayInfiniteLines>(command)) {
    return pass == kOverlayWorldPass;
  }
  // Other command types take no part in these passes.
  return false;
}

// Expands a path into independent primitives. The strip A, B, C becomes A, B, B, C, and an odd
// last point of a segment list is dropped. An unknown kind gives no points.
std::vector<cgmath::Point3<double>> WorldPathPoints(int32_t kind, std::span<const cgmath::Point3<double>> points) {
  switch (kind) {
    case drawing::kPathSegments:
      return {points.begin(), points.begin() + static_cast<std::ptrdiff_t>(points.size() - points.size() % 2)};
    case drawing::kPathStrip: {
      PlanPoints pairs;
      // The sizes are unsigned, so for an empty path size() - 1 would wrap around to a huge
      // reservation.
      if (points.size() < 2) return pairs;
      pairs.reserve(2 * (points.size() - 1));
      for (size_t i = 0; i + 1 < points.size(); ++i) pairs.insert(pairs.end(), {points[i], points[i + 1]});
      return pairs;
    }
    case drawing::kPathTriangles: {
      const auto triangles = WholeTriangles(points);
      return {triangles.begin(), triangles.end()};
    }
    default:
      return {};
  }
}

// Draws keep the order of the commands, which decides what ends up on top where blended overlays
// overlap.
std::vector<OverlayDraw> PlanOverlayDraws(const drawing::FrameSnapshot& frame, const ViewConstants& view,
                                          std::span<const drawing::OverlayCommand> commands, uint32_t pass,
                                          bool all_fills) {
  std::vector<OverlayDraw> draws;
  for (const drawing::OverlayCommand& command : commands) {
    if (!OverlayPassDraws(command, pass, all_fills)) continue;
    if (const auto* world = std::get_if<drawing::OverlayWorldPath>(&command)) {
      PlanWorldPath(*world, frame, view, draws);
    } else if (const auto* screen = std::get_if<drawing::OverlayScreenPath>(&command)) {
      PlanScreenPath(*screen, frame, view, draws);
    } else if (const auto* crosses = std::get_if<drawing::OverlayPoints>(&command)) {
      draws.push_back({.kind = OverlayDrawKind::kLines,
                       .points = PointCrossSegments(crosses->points, crosses->size, frame),
                       .color = crosses->color,
                       .line_width = 1.0f,
                       .depth_tested = true});
    } else if (const auto* guides = std::get_if<drawing::OverlayInfiniteLines>(&command)) {
      PlanInfiniteLines(*guides, frame, view, draws);
    }
  }
  // Commands can end up without points after clipping or with too few points, so the emptiness
  // check is made once here for every kind of draw.
  std::erase_if(draws, [](const OverlayDraw& draw) { return draw.points.empty(); });
  return draws;
}

}  // namespace render::detail
