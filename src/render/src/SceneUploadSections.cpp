// Building the overlay commands that draw a scene's section cut outlines and fills.
#include "detail/SceneUploadSections.h"

#include <variant>

namespace render::detail {

// Turns the cut's line points and triangle points into a black outline, an opaque grey fill and a
// half-transparent copy of that fill. With no points at all the three lists stay empty; if only
// one input has points, the other still gets a command with an empty path.
SectionCommands BuildSectionCommands(std::span<const cgmath::Point3<double>> lines,
                                     std::span<const cgmath::Point3<double>> fill) {
  SectionCommands commands;
  if (lines.empty() && fill.empty()) return commands;
  commands.outline.push_back(drawing::OverlayWorldPath{
      .kind = drawing::kPathSegments,
      .points = {lines.begin(), lines.end()},
      .style = {.color = {0.0f, 0.0f, 0.0f, 1.0f}, .line_width = 3.0f},
  });
  commands.fill.push_back(drawing::OverlayWorldPath{
      .kind = drawing::kPathTriangles,
      .points = {fill.begin(), fill.end()},
      .style = {.color = {0.25f, 0.25f, 0.25f, 1.0f}, .line_width = 0.0f},
  });
  // Copied from the opaque fill so that both share points and colour; only alpha drops, from 1 to
  // 0.5.
  commands.translucent_fill = commands.fill;
  for (drawing::OverlayCommand& command : commands.translucent_fill) {
    std::get<drawing::OverlayWorldPath>(command).style.color[3] *= 0.5f;
  }
  return commands;
}

}  // namespace render::detail
