// The overlay pass over one command list: the planned draws handed to the line renderer and the fill draws.
#include "detail/OverlayGeometry.h"
#include "render/OverlayRenderer.h"

namespace render {

void OverlayRenderer::DrawCommands(const drawing::FrameSnapshot& frame, const ViewConstants& view,
                                   const LineRenderer& lines, std::span<const drawing::OverlayCommand> commands,
                                   uint32_t pass, bool all_fills) const {
  // Screen positions and dash lengths need a logical viewport.
  if (frame.size.width <= 0 || frame.size.height <= 0) return;
  for (const detail::OverlayDraw& draw : detail::PlanOverlayDraws(frame, view, commands, pass, all_fills)) {
    switch (draw.kind) {
      case detail::OverlayDrawKind::kLines:
        lines.DrawSegments(draw.points, draw.color, frame, view, draw.line_width, draw.depth_tested, draw.depth_clamp);
        break;
      case detail::OverlayDrawKind::kSolidFill:
        DrawSolidTriangles(draw.points, draw.color,
                           draw.depth_tested ? overlay_world_triangles : overlay_screen_triangles, view);
        break;
      case detail::OverlayDrawKind::kStippleFill:
        DrawStipple(draw.points, draw.color, frame, view, draw.depth_tested);
        break;
    }
  }
}

}  // namespace render
