// `model_shader`: material colours and images under an even modelling light, or the sun with its shadow map.
#include <string>
#include <string_view>

#include "render/ModelShaders.h"
#include "shaders/detail/SurfaceProgram.h"

namespace render {

namespace {

// Stands in both stages, and the shared surface text reaches its members by name, so renaming
// options, reveal_params, texture_scale or shadow_params here breaks that text. In std140 it takes
// 272 bytes, which ModelVsParams has to match.
constexpr std::string_view kModelVsParams = R"(
layout(std140) uniform vs_params {
  mat4 view_projection;
  vec4 options;
  vec4 reveal_params;
  vec4 light_direction;
  vec4 texture_scale;
  vec4 clip_planes[4];
  mat4 shadow_matrix;
  vec4 shadow_params;
};
)";

constexpr std::string_view kModelVertexMain = R"(
void main() {
  PlaceSurfaceVertex();
}
)";

// Without the sun, shade runs from 0.28 for a face turned away to 1.0 for one facing the light.
// With it, a face with n.z = 1 and d = 1 gets 0.4 + 0.1 + 0.55 = 1.05 when lit and 0.5 in shadow.
// The lookup is skipped at d = 0, where its factor would be multiplied by zero anyway. A lighting
// value of 0 leaves the colour unshaded.
constexpr std::string_view kModelFragmentMain = R"(
out vec4 frag_color;
void main() {
  DiscardClippedOrHidden();
  vec3 n = FacingNormal();
  float d = max(dot(n, light_direction.xyz), 0.0);
  float shade = 0.28 + 0.72 * d;
  if (shadow_info.z > 0.5) {
#ifdef NO_SHADOW_LOOKUP
    float sun = 1.0;
#else
    vec4 c = FacingShadowCoord();
    float sun = shadow_info.x > 0.5 && d > 0.0 ? GetSunlight(c.xyz / c.w, shadow_info.y) : 1.0;
#endif
    shade = 0.4 + 0.1 * (0.5 + 0.5 * n.z) + 0.55 * d * sun;
  }
#ifdef PLAIN_SURFACE
  vec4 texel = vec4(1.0);
#else
  vec4 texel = texture(surface_image, SurfaceUv());
#endif
  vec3 rgb = resolved_color.rgb * texel.rgb * mix(1.0, shade, min(lighting, 1.0));
  rgb = mix(rgb, vec3(0.8), context_fade);
  frag_color = vec4(rgb, resolved_color.a * texel.a * (1.0 - xray));
}
)";

// Makes the sun count as unblocked everywhere, while the rest of the sun shading stays.
constexpr std::string_view kNoShadowLookup = "#define NO_SHADOW_LOOKUP\n";

}  // namespace

gfx::ShaderDesc ModelShaderDesc() {
  return detail::SurfaceShaderDesc(detail::SurfaceVertexSource(kModelVsParams, kModelVertexMain),
                                   detail::SurfaceFragmentSource(kModelVsParams, kModelFragmentMain), "vs_params",
                                   sizeof(ModelVsParams), "model-shader");
}

// For draws that have neither section planes nor an image: the plain flag leaves out both, but the
// shadow lookup and the stipple for hidden geometry remain.
gfx::ShaderDesc SunlitPlainModelShaderDesc() {
  return detail::SurfaceShaderDesc(detail::SurfaceVertexSource(kModelVsParams, kModelVertexMain),
                                   detail::SurfaceFragmentSource(kModelVsParams, kModelFragmentMain, true), "vs_params",
                                   sizeof(ModelVsParams), "sunlit-plain-model-shader");
}

gfx::ShaderDesc PlainModelShaderDesc() {
  // The define goes in front of the main text, not the whole source, so it still follows the
  // #version line that SurfaceFragmentSource writes.
  const std::string fragment_main = std::string(kNoShadowLookup) + std::string(kModelFragmentMain);
  return detail::SurfaceShaderDesc(detail::SurfaceVertexSource(kModelVsParams, kModelVertexMain),
                                   detail::SurfaceFragmentSource(kModelVsParams, fragment_main, true), "vs_params",
                                   sizeof(ModelVsParams), "plain-model-shader");
}

}  // namespace render
