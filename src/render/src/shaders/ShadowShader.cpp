// `shadow_shader`: depth only, from the sun; section clipping and, for surfaces with see-through pixels, a cutout
// test that casts no shadow where the map's red x alpha is below one half. The plain variant, for casters with
// neither, passes nothing to its fragments and discards none, so a software rasteriser writes its depths directly.
#include <string>
#include <string_view>
#include <utility>

#include "render/ModelShaders.h"

namespace render {

namespace {

// Both variants place the vertex with the same operations, so their depths agree to the bit.
constexpr std::string_view kShadowVertexInputs = R"(#version 410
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
)";

constexpr std::string_view kPlainShadowVertexMain = R"(
void main() {
  vec4 world = mat4(placement0, placement1, placement2, placement3) * vec4(position, 1.0);
  gl_Position = light_view_projection * world;
}
)";

constexpr std::string_view kPlainShadowFragmentSource = R"(#version 410
void main() {}
)";

constexpr std::string_view kShadowVertexMain = R"(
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

gfx::ShaderDesc ShadowDesc(std::string_view vertex_main, std::string_view fragment_source, std::string label) {
  return {.vertex_source = std::string(kShadowVertexInputs) + std::string(vertex_main),
          .fragment_source = std::string(fragment_source),
          .uniform_blocks = {{.slot = kVsParamsSlot,
                              .stage = gfx::ShaderStage::kVertex,
                              .size = sizeof(ShadowVsParams),
                              .glsl_name = "shadow_vs_params"}},
          .textures = {{.slot = kCutoutMapSlot, .sample_type = gfx::TextureSampleType::kFloat}},
          .samplers = {{.slot = kCutoutSamplerSlot, .type = gfx::SamplerType::kFiltering}},
          .texture_sampler_pairs = {{kCutoutMapSlot, kCutoutSamplerSlot, "cutout_map"}},
          .label = std::move(label)};
}

}  // namespace

gfx::ShaderDesc ShadowShaderDesc() {
  return ShadowDesc(kShadowVertexMain, kShadowFragmentSource, "shadow-shader");
}

gfx::ShaderDesc PlainShadowShaderDesc() {
  return ShadowDesc(kPlainShadowVertexMain, kPlainShadowFragmentSource, "plain-shadow-shader");
}

}  // namespace render
