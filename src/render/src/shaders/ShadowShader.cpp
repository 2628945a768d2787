// `shadow_shader`: depth only, from the sun; section clipping and, for surfaces with see-through pixels, a cutout
// test that casts no shadow where the map's red x alpha is below one half.
#include <string>
#include <string_view>

#include "render/ModelShaders.h"

namespace render {

namespace {

constexpr std::string_view kShadowVertexSource = R"(#version 410
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 uv;
layout(location = 2) in vec4 placement0;
layout(location = 3) in vec4 placement1;
layout(location = 4) in vec4 placement2;
layout(location = 5) in vec4 placement3;
layout(std140) uniform shadow_vs_params {
  mat4 light_view_projection;
  vec4 clip_planes[4];
  vec4 texture_scale;
};
out vec4 clip_distance;
out vec3 texture_uv;
flat out vec3 cutout;
void main() {
  vec4 world = mat4(placement0, placement1, placement2, placement3) * vec4(position, 1.0);
  clip_distance = vec4(dot(clip_planes[0], world), dot(clip_planes[1], world), dot(clip_planes[2], world),
                       dot(clip_planes[3], world));
  gl_Position = light_view_projection * world;
  texture_uv = uv;
  cutout = texture_scale.xyz;
}
)";

constexpr std::string_view kShadowFragmentSource = R"(#version 410
in vec4 clip_distance;
in vec3 texture_uv;
flat in vec3 cutout;
uniform sampler2D cutout_map;
void main() {
  if (min(min(clip_distance.x, clip_distance.y), min(clip_distance.z, clip_distance.w)) < 0.0) discard;
  if (cutout.z > 0.5) {
    vec2 t = texture_uv.xy / texture_uv.z * cutout.xy;
    vec4 texel = texture(cutout_map, vec2(t.x, 1.0 - t.y));
    if (texel.r * texel.a < 0.5) discard;
  }
}
)";

}  // namespace

gfx::ShaderDesc ShadowShaderDesc() {
  return {.vertex_source = std::string(kShadowVertexSource),
          .fragment_source = std::string(kShadowFragmentSource),
          .uniform_blocks = {{.slot = kVsParamsSlot,
                              .stage = gfx::ShaderStage::kVertex,
                              .size = sizeof(ShadowVsParams),
                              .glsl_name = "shadow_vs_params"}},
          .textures = {{.slot = kCutoutMapSlot, .sample_type = gfx::TextureSampleType::kFloat}},
          .samplers = {{.slot = kCutoutSamplerSlot, .type = gfx::SamplerType::kFiltering}},
          .texture_sampler_pairs = {{kCutoutMapSlot, kCutoutSamplerSlot, "cutout_map"}},
          .label = "shadow-shader"};
}

}  // namespace render
