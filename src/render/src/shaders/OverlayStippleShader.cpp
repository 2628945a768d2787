// `stipple_shader`: overlay fills drawn as a grid of round dots that keeps its spacing in logical pixels.
#include <string>
#include <string_view>

#include "detail/OverlayStipple.h"

namespace render::detail {

namespace {

constexpr std::string_view kStippleVertexSource = R"(#version 410
layout(location = 0) in vec3 position;
layout(std140) uniform stipple_vs_params {
  mat4 view_projection;
};
void main() {
  gl_Position = view_projection * vec4(position, 1.0);
}
)";

// Dots of radius 1 on a 4-pixel grid, every other band of 4 rows shifted by half a cell, their edges smoothed over
// one device pixel.
constexpr std::string_view kStippleFragmentSource = R"(#version 410
layout(std140) uniform stipple_fs_params {
  vec4 color;
  vec4 options;
};
out vec4 frag_color;
void main() {
  float scale = options.x;
  vec2 p = gl_FragCoord.xy / scale;
  p.x -= 2.0 * mod(floor(p.y / 4.0), 2.0);
  float from_centre = length(mod(p, 4.0) - vec2(2.0));
  float e = 0.5 / scale;
  frag_color = vec4(color.rgb, color.a * (1.0 - smoothstep(1.0 - e, 1.0 + e, from_centre)));
}
)";

}  // namespace

gfx::ShaderDesc StippleShaderDesc() {
  return {.vertex_source = std::string(kStippleVertexSource),
          .fragment_source = std::string(kStippleFragmentSource),
          .uniform_blocks = {{.slot = kStippleVsParamsSlot,
                              .stage = gfx::ShaderStage::kVertex,
                              .size = sizeof(StippleVsParams),
                              .glsl_name = "stipple_vs_params"},
                             {.slot = kStippleFsParamsSlot,
                              .stage = gfx::ShaderStage::kFragment,
                              .size = sizeof(StippleFsParams),
                              .glsl_name = "stipple_fs_params"}},
          .label = "stipple_shader"};
}

}  // namespace render::detail
