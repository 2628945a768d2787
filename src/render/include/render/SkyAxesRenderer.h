// The GPU objects of the background pass and the reference-axes pass, and their draws inside a view's pass.
#pragma once

#include <cstdint>
#include <expected>

#include "drawing/scene/SceneError.h"
#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/Size.h"
#include "gfx/Handles.h"
#include "render/SkyAxesShaders.h"
#include "render/ViewConstants.h"

namespace render {

class SkyAxesRenderer {
 public:
  // Makes the background objects, then the axes objects, for targets of `sample_count` samples. On failure nothing
  // made here remains.
  [[nodiscard]] std::expected<void, drawing::SceneError> Create(int sample_count);
  // Releases the axes objects, then the background objects; safe after the device is gone.
  void Destroy();

  // Fills the whole target; depth is neither tested nor written.
  void DrawSky(const ViewConstants& view, const drawing::Environment& environment) const;
  // The positive halves solid, the negative halves dashed 2 pixels on and 3 off, counted from the origin.
  void DrawAxes(const ViewConstants& view, cgmath::Size<int32_t> target_size,
                const cgmath::Affine3<double>& axes_frame) const;

 private:
  void DestroySky();
  void DestroyAxes();

  gfx::Buffer sky_buffer_;
  gfx::Shader sky_shader_;
  gfx::Pipeline sky_pipeline_;
  gfx::Buffer axes_buffer_;
  gfx::Shader axes_shader_;
  gfx::Pipeline axes_pipeline_;
};

}  // namespace render
