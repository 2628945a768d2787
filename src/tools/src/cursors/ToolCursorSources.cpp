/*
 * Maps each tool kind to a description of its cursor and builds the finished cursor from that
 * description. CursorSourceOf is a plain lookup that loads nothing; MakeToolCursor calls it and
 * passes the result to the icon or crosshair builder according to its kind. The names are given
 * without the "icons/" prefix, which the builders add when they load the artwork, and a name whose
 * artwork does not load ends the process there.
 */
#include "tools/ToolCursorSources.h"

namespace tools {
namespace {

ToolCursorSource IconCursor(std::string_view icon, double x, double y) {
  return {CursorKind::kIcon, icon, x, y};
}
ToolCursorSource CrosshairCursor(std::string_view icon) {
  // The zeros are placeholders: MakeToolCursor does not pass them on, and MakeCrosshairCursor sets
  // its own hotspot of 9, 9.
  return {CursorKind::kCrosshair, icon, 0.0, 0.0};
}

}  // namespace

ToolCursorSource CursorSourceOf(ToolKind tool) {
  switch (tool) {
    case ToolKind::kSelect:
      return IconCursor("select", 5.0, 2.5);
    case ToolKind::kEraser:
      return IconCursor("eraser", 4.0, 20.0);
    case ToolKind::kLine:
      return IconCursor("line", 4.0, 20.0);
    case ToolKind::kPaint:
      return IconCursor("paint", 4.0, 20.0);
    case ToolKind::kPickMaterial:
      return IconCursor("material-picker", 4.0, 20.0);
    case ToolKind::kOrbit:
      return IconCursor("orbit", 12.0, 12.0);
    case ToolKind::kPan:
      // In the icon's own units. MakeIconCursor adds a whole-pixel shift and rounds down, so 14.6
      // lands on pixel 14 plus the shift.
      return IconCursor("pan", 14.6, 14.7);
    case ToolKind::kZoom:
      return IconCursor("zoom", 10.0, 10.0);
    case ToolKind::kFreehand:
      return CrosshairCursor("freehand");
    case ToolKind::kArc:
      return CrosshairCursor("arc");
    case ToolKind::kRectangle:
      return CrosshairCursor("rectangle");
    case ToolKind::kCircle:
      return CrosshairCursor("circle");
    case ToolKind::kPolygon:
      return CrosshairCursor("polygon");
    case ToolKind::kExtrude:
      return CrosshairCursor("extrude");
    case ToolKind::kOffset:
      return CrosshairCursor("offset");
    case ToolKind::kSweep:
      return CrosshairCursor("sweep");
    case ToolKind::kFillet:
      return CrosshairCursor("fillet");
    case ToolKind::kChamfer:
      return CrosshairCursor("chamfer");
    case ToolKind::kBevel:
      return CrosshairCursor("bevel");
    case ToolKind::kMove:
      return CrosshairCursor("move");
    case ToolKind::kRotate:
      return CrosshairCursor("rotate");
    case ToolKind::kScale:
      return CrosshairCursor("scale");
    case ToolKind::kFlip:
      return CrosshairCursor("flip");
    case ToolKind::kMeasure:
      return CrosshairCursor("measure");
    case ToolKind::kDimension:
      return CrosshairCursor("dimension");
    case ToolKind::kText:
      return CrosshairCursor("text");
    case ToolKind::kSectionPlane:
      return CrosshairCursor("section-plane");
    case ToolKind::kSun:
      return CrosshairCursor("sun");
    // Takes any kind without a case above, so a new tool compiles even when it has no entry here.
    default:
      return {};
  }
}

// Nothing is cached here: each call for a tool with a cursor loads its icon and rasterizes it
// again.
std::optional<ToolCursor> MakeToolCursor(ToolKind tool) {
  const ToolCursorSource source = CursorSourceOf(tool);
  switch (source.kind) {
    case CursorKind::kIcon:
      return MakeIconCursor(source.icon, source.hotspot_x, source.hotspot_y);
    case CursorKind::kCrosshair:
      return MakeCrosshairCursor(source.icon);
    case CursorKind::kNone:
      break;
  }
  return std::nullopt;
}

}  // namespace tools
