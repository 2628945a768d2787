// Mappings from the layer's enumerations to OpenGL enums.
#pragma once

#include "detail/Gl.h"
#include "gfx/Formats.h"
#include "gfx/PipelineDesc.h"
#include "gfx/ResourceDescs.h"

namespace gfx::detail {

// Translates the layer's enumerations into the values GL calls take; a pixel format needs three of
// them together, hence this struct.
struct GlPixelFormat {
  GLenum internal_format = 0;
  GLenum format = 0;
  GLenum type = 0;
};

[[nodiscard]] GlPixelFormat ToGl(PixelFormat format);
[[nodiscard]] bool IsDepthFormat(PixelFormat format);
[[nodiscard]] GLenum ToGl(CompareFunc func);
[[nodiscard]] GLenum ToGl(BlendFactor factor);
[[nodiscard]] GLenum ToGl(PrimitiveType primitive);
[[nodiscard]] GLenum ToGl(Wrap wrap);
// Takes both filters because GL folds them into one minification setting.
[[nodiscard]] GLenum MinFilterToGl(Filter filter, MipmapFilter mipmap);

}  // namespace gfx::detail
