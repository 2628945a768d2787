// The overlay pass: draws the world paths, screen paths, point crosses and infinite lines of overlay command lists
// inside a view's render pass. Labels and images in the same lists are left to the interface layer.
#pragma once

#include <cstdint>
#include <expected>
#include <span>

#include "drawing/FrameSnapshot.h"
#include "drawing/OverlayCommand.h"
#include "drawing/scene/SceneError.h"
#include "foundation/cgmath/Point.h"
#include "gfx/Handles.h"
#include "render/LineRenderer.h"
#include "render/ViewConstants.h"

namespace render {

// The passes of DrawCommands: solid world fills (or every world fill), then the other world shapes, then screen
// paths.
inline constexpr uint32_t kOverlayFillPass = 0;
inline constexpr uint32_t kOverlayWorldPass = 1;
inline constexpr uint32_t kOverlayScreenPass = 2;

class OverlayRenderer {
 public:
  // The four borrowed ids stay owned by the caller. Fails with code 2, leaving nothing made here alive.
  [[nodiscard]] std::expected<void, drawing::SceneError> Create(gfx::Shader model_shader, int sample_count,
                                                                gfx::View white_view, gfx::Sampler surface_sampler,
                                                                gfx::View fallback_shadow_view,
                                                                gfx::Sampler shadow_sampler);
  // Safe after the graphics device is gone; leaves every id 0.
  void Destroy();

  // Draws the commands that `pass` selects, in list order. `all_fills` moves every world fill into the fill pass.
  void DrawCommands(const drawing::FrameSnapshot& frame, const ViewConstants& view, const LineRenderer& lines,
                    std::span<const drawing::OverlayCommand> commands, uint32_t pass, bool all_fills) const;

  // One draw of consecutive point triples as triangles, unlit, with a buffer that lives for this draw.
  void DrawSolidTriangles(std::span<const cgmath::Point3<double>> triangles, const drawing::OverlayColor& color,
                          gfx::Pipeline pipeline, const ViewConstants& view) const;
  // The same with round dots of one logical pixel radius on a 4-pixel grid, every other row shifted by half a cell.
  void DrawStipple(std::span<const cgmath::Point3<double>> triangles, const drawing::OverlayColor& color,
                   const drawing::FrameSnapshot& frame, const ViewConstants& view, bool depth_tested) const;

  gfx::Shader stipple_shader;
  gfx::Pipeline stipple_world_triangles;
  gfx::Pipeline stipple_screen_triangles;
  gfx::Pipeline overlay_world_triangles;
  gfx::Pipeline overlay_screen_triangles;
  gfx::Buffer identity_instance;
  // Borrowed from the renderer for the model shader's texture slots.
  gfx::View white_view;
  gfx::Sampler surface_sampler;
  gfx::View fallback_shadow_view;
  gfx::Sampler shadow_sampler;

 private:
  void DestroyStipple();
};

}  // namespace render
