// `sky_shader` fills the target with the chosen environment; `axes_shader` draws the reference half-axes, dashing
// the negative halves by pixel distance from the origin.
#include "render/SkyAxesShaders.h"

#include <string>
#include <string_view>

namespace render {

namespace {

// Takes positions already in normalised device coordinates and puts them at depth 1, with w = 1 so
// that nothing is scaled. The same position goes on to the fragments, which unproject it at two
// depths to get their view ray.
constexpr std::string_view kSkyVertexSource = R"(#version 410
layout(location = 0) in vec2 position;
out vec2 ndc_position;
void main() {
  gl_Position = vec4(position, 1.0, 1.0);
  ndc_position = position;
}
)";

// The mode is uniform, so the early returns keep the sky's derivatives in uniform control flow.
constexpr std::string_view kSkyFragmentSource = R"(#version 410
layout(std140) uniform sky_fs_params {
  mat4 inverse_view_projection;
  vec4 world_up;
  vec4 studio_color;
};
in vec2 ndc_position;
out vec4 frag_color;
void main() {
  vec3 backdrop = studio_color.rgb;
  if (world_up.w > 1.5) {
    frag_color = vec4(backdrop, 1.0);
    return;
  }
  if (world_up.w > 0.5) {
    float gradient = mix(0.91, 1.09, smoothstep(-1.0, 1.0, ndc_position.y));
    float vignette = 1.0 - 0.045 * smoothstep(0.2, 1.6, length(ndc_position * vec2(0.65, 0.5)));
    frag_color = vec4(clamp(backdrop * gradient * vignette, 0.0, 1.0), 1.0);
    return;
  }
  vec4 near_point = inverse_view_projection * vec4(ndc_position, 0.0, 1.0);
  vec4 far_point = inverse_view_projection * vec4(ndc_position, 1.0, 1.0);
  vec3 ray = normalize(far_point.xyz / far_point.w - near_point.xyz / near_point.w);
  float h = dot(ray, normalize(world_up.xyz));
  float a = max(fwidth(h), 1e-5);
  vec3 horizon = vec3(191.0, 229.0, 245.0) / 255.0;
  vec3 zenith = vec3(0.0, 154.0, 217.0) / 255.0;
  vec3 ground = vec3(191.0, 191.0, 198.0) / 255.0;
  vec3 sky = mix(horizon, zenith, smoothstep(0.0, 0.4, max(h, 0.0)));
  frag_color = vec4(mix(ground, sky, smoothstep(-a, a, h)), 1.0);
}
)";

// The corners arrive in clip space, so no matrix is applied. The index is a float attribute and is
// rounded by adding 0.5 before the cut to int: 6.9999 still picks entry 7. Valid indices run from
// 0 to 11.
constexpr std::string_view kAxesVertexSource = R"(#version 410
layout(location = 0) in float vertex_index;
layout(location = 1) in vec4 color;
layout(location = 2) in float negative;
layout(std140) uniform axes_vs_params {
  vec4 ndc_positions[12];
  vec4 origin_screen;
};
out vec4 line_color;
flat out float dashed;
flat out vec2 origin;
void main() {
  gl_Position = ndc_positions[int(vertex_index + 0.5)];
  line_color = color;
  dashed = negative;
  origin = origin_screen.xy;
}
)";

// Dashes are 2 pixels long with gaps of 3, measured from the origin so that they stay anchored to
// it: at 11 pixels the remainder is 1 and the fragment is drawn, at 13 it is 3 and is discarded.
// origin has to be in the same window coordinates as gl_FragCoord.
constexpr std::string_view kAxesFragmentSource = R"(#version 410
in vec4 line_color;
flat in float dashed;
flat in vec2 origin;
out vec4 frag_color;
void main() {
  if (dashed > 0.5 && mod(distance(gl_FragCoord.xy, origin), 5.0) >= 2.0) discard;
  frag_color = line_color;
}
)";

}  // namespace

// world_up.w picks the mode: 0 draws sky and ground, 1 the studio colour with a gradient and
// vignette, 2 the studio colour alone.
gfx::ShaderDesc SkyShaderDesc() {
  return {.vertex_source = std::string(kSkyVertexSource),
          .fragment_source = std::string(kSkyFragmentSource),
          .uniform_blocks = {{.slot = kSkyAxesParamsSlot,
                              .stage = gfx::ShaderStage::kFragment,
                              .size = sizeof(SkyFsParams),
                              .glsl_name = "sky_fs_params"}},
          .label = "sky_shader"};
}

// Uses the same slot constant as the sky, but for the vertex stage; the fragments get the origin
// as a flat value instead of reading the block. Twelve positions and the origin make 208 bytes.
gfx::ShaderDesc AxesShaderDesc() {
  return {.vertex_source = std::string(kAxesVertexSource),
          .fragment_source = std::string(kAxesFragmentSource),
          .uniform_blocks = {{.slot = kSkyAxesParamsSlot,
                              .stage = gfx::ShaderStage::kVertex,
                              .size = sizeof(AxesVsParams),
                              .glsl_name = "axes_vs_params"}},
          .label = "axes_shader"};
}

}  // namespace render
