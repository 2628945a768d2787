// `pbr_shader`: physically based surfaces lit by the frame light and an analytic sky, ground and horizon, with
// optional metallic, roughness, normal and opacity maps; normal maps need no tangents (screen-space derivatives).
#include <utility>

#include "render/ModelShaders.h"
#include "shaders/detail/SurfaceProgram.h"

namespace render {

namespace {

// Members of a block without an instance name share the global scope, and the fragment text holds
// both this block and pbr_fs_params, so a name may occur in only one of them. That is why
// light_direction is found there and not here. The size in std140 is 256 bytes.
constexpr std::string_view kPbrVsParams = R"(
layout(std140) uniform pbr_vs_params {
  mat4 view_projection;
  vec4 options;
  vec4 reveal_params;
  vec4 texture_scale;
  vec4 clip_planes[4];
  mat4 shadow_matrix;
  vec4 shadow_params;
};
)";

// The fragment stage needs the world position twice: for the direction to the eye, and for the
// screen derivatives from which ApplyNormalMap builds its tangent frame. VARYING turns into out
// here and in there, so the two declarations stay a matching pair.
constexpr std::string_view kPbrVertexMain = R"(
VARYING vec3 world_position;
void main() {
  world_position = PlaceSurfaceVertex().xyz;
}
)";

// The single-precision constants are those of 1 / 12.92, 1 / 1.055, 1 / pi and 1 / 2.4.
constexpr std::string_view kPbrFragmentMain = R"(
VARYING vec3 world_position;
layout(std140) uniform pbr_fs_params {
  vec4 eye;
  vec4 light_direction;
  vec4 light_color;
  vec4 finish;
  vec4 maps;
  vec4 sky_zenith;
  vec4 sky_horizon;
  vec4 ground;
  vec4 tone;
};
uniform sampler2D metallic_map;
uniform sampler2D roughness_map;
uniform sampler2D normal_map;
uniform sampler2D opacity_map;
out vec4 frag_color;

const float kPi = 3.14159265358979;

vec3 ToLinear(vec3 c) {
  vec3 low = c * 0.077399380505084991455078125;
  vec3 high = pow((c + 0.055) * 0.947867333889007568359375, vec3(2.4));
  return mix(high, low, vec3(lessThan(c, vec3(0.04045))));
}

vec3 ToSrgb(vec3 c) {
  c = clamp(c, 0.0, 1.0);
  vec3 low = 12.92 * c;
  vec3 high = 1.055 * pow(c, vec3(0.4166666567325592041015625)) - 0.055;
  return mix(high, low, vec3(lessThan(c, vec3(0.0031308))));
}

vec3 ApplyNormalMap(vec3 n, vec2 uv, vec3 s) {
  vec3 p1 = dFdx(world_position);
  vec3 p2 = dFdy(world_position);
  vec2 u1 = dFdx(uv);
  vec2 u2 = dFdy(uv);
  vec3 a = cross(p2, n);
  vec3 b = cross(n, p1);
  vec3 t = a * u1.x + b * u2.x;
  vec3 bitangent = a * u1.y + b * u2.y;
  float m = max(dot(t, t), dot(bitangent, bitangent));
  if (m <= 0.0) return n;
  float k = inversesqrt(m);
  vec3 s2 = 2.0 * s - 1.0;
  vec3 r = t * k * s2.x + bitangent * k * s2.y + n * s2.z;
  return dot(r, r) > 0.0 ? normalize(r) : n;
}

vec2 GetEnvironmentBrdf(float roughness, float c) {
  vec4 r = roughness * vec4(-1.0, -0.0275, -0.572, 0.022) + vec4(1.0, 0.0425, 1.04, -0.04);
  float k = min(r.x * r.x, exp2(-9.28 * c)) * r.x + r.y;
  return vec2(-1.04 * k + r.z, 1.04 * k + r.w);
}

vec3 GetSurroundings(vec3 direction, float blur) {
  float w = mix(0.02, 0.6, blur);
  vec3 sky = mix(sky_horizon.rgb, sky_zenith.rgb, smoothstep(0.0, 0.5, max(direction.z, 0.0)));
  return mix(ground.rgb, sky, smoothstep(-w, w, direction.z));
}

vec3 GetIrradiance(vec3 n) {
  return mix(ground.rgb, mix(sky_horizon.rgb, sky_zenith.rgb, 0.5), 0.5 * n.z + 0.5);
}

// Neutral tone mapping: compression from 0.76, desaturation 0.15.
vec3 ToneMap(vec3 c) {
  float m = min(c.r, min(c.g, c.b));
  float offset = m < 0.08 ? m - 6.25 * m * m : 0.04;
  c -= offset;
  float p = max(c.r, max(c.g, c.b));
  if (p < 0.76) return c;
  float q = 1.0 - 0.0576 / (p - 0.52);
  c *= q / p;
  return mix(c, vec3(q), 1.0 - 1.0 / (0.15 * (p - q) + 1.0));
}

void main() {
  DiscardClippedOrHidden();
  vec2 t = texture_uv.xy / texture_uv.z * uv_scale;
  vec2 map_uv = SurfaceUv();
  // Every map is sampled in uniform control flow; the flags only choose what is used.
  vec4 base = texture(surface_image, map_uv);
  vec4 opacity = texture(opacity_map, map_uv);
  float metallic_texel = texture(metallic_map, map_uv).r;
  float roughness_texel = texture(roughness_map, map_uv).r;
  vec3 normal_texel = texture(normal_map, map_uv).rgb;

  float alpha = resolved_color.a * base.a;
  if (maps.w > 0.5) alpha *= opacity.r * opacity.a;
  vec3 albedo = ToLinear(clamp(resolved_color.rgb * base.rgb, 0.0, 1.0));
  float metallic = clamp(maps.x > 0.5 ? metallic_texel : finish.x, 0.0, 1.0);
  float roughness = clamp(maps.y > 0.5 ? roughness_texel : finish.y, 0.045, 1.0);

  vec3 g = FacingNormal();
  vec3 n = g;
  vec3 v = normalize(eye.xyz - world_position);
  vec3 mapped = ApplyNormalMap(n, t, normal_texel);
  if (maps.z > 0.5) n = mapped;

  float n_dot_v = max(dot(n, v), 0.0001);
  vec3 f0 = mix(vec3(0.04), albedo, metallic);
  vec3 diffuse = albedo * (1.0 - metallic);
  vec3 l = normalize(light_direction.xyz);
  vec3 h = normalize(l + v);
  float n_dot_l = max(dot(n, l), 0.0);
  float n_dot_h = max(dot(n, h), 0.0);

  float a = roughness * roughness;
  float a2 = a * a;
  float denominator = n_dot_h * n_dot_h * (a2 - 1.0) + 1.0;
  float distribution = a2 / (kPi * denominator * denominator);
  float visibility = 0.5 / max(n_dot_l * sqrt(n_dot_v * n_dot_v * (1.0 - a2) + a2) +
                                   n_dot_v * sqrt(n_dot_l * n_dot_l * (1.0 - a2) + a2),
                               0.00001);
  vec3 fresnel = f0 + (1.0 - f0) * pow(1.0 - max(dot(v, h), 0.0), 5.0);

  float horizon = smoothstep(0.0, 0.05, dot(g, l));
  vec4 c = FacingShadowCoord();
  float sun = shadow_info.x > 0.5 && horizon > 0.0 ? GetSunlight(c.xyz / c.w, shadow_info.y) : 1.0;
  vec3 direct = ((1.0 - fresnel) * diffuse * 0.3183098733425140380859375 + fresnel * distribution * visibility) *
                light_color.rgb * n_dot_l * horizon * sun;

  vec2 brdf = GetEnvironmentBrdf(roughness, n_dot_v);
  vec3 ambient = GetIrradiance(n) * diffuse + GetSurroundings(reflect(-v, n), roughness) * (f0 * brdf.x + brdf.y);

  vec3 colour = ToSrgb(ToneMap((direct + ambient) * tone.x));
  frag_color = vec4(mix(colour, vec3(0.8), context_fade), alpha * (1.0 - xray));
}
)";

}  // namespace

gfx::ShaderDesc PbrShaderDesc() {
  // Starts from the description shared with the model shader, which already holds the vertex
  // block, the surface image, the shadow map and their two samplers. What follows only appends to
  // it.
  gfx::ShaderDesc desc = detail::SurfaceShaderDesc(detail::SurfaceVertexSource(kPbrVsParams, kPbrVertexMain),
                                                   detail::SurfaceFragmentSource(kPbrVsParams, kPbrFragmentMain),
                                                   "pbr_vs_params", sizeof(PbrVsParams), "pbr-shader");
  // A second block with its own slot, for values that only the fragment text reads. Its nine vec4
  // take 144 bytes in std140, and PbrFsParams has to keep their order.
  desc.uniform_blocks.push_back({.slot = kPbrFsParamsSlot,
                                 .stage = gfx::ShaderStage::kFragment,
                                 .size = sizeof(PbrFsParams),
                                 .glsl_name = "pbr_fs_params"});
  // Each name has to equal a sampler2D uniform in kPbrFragmentMain, as it is what ties the slot to
  // the GLSL variable. std::pair deduces const char* for all four names despite their different
  // lengths, which lets them share one braced list.
  for (auto [slot, name] : {std::pair{kMetallicMapSlot, "metallic_map"}, std::pair{kRoughnessMapSlot, "roughness_map"},
                            std::pair{kNormalMapSlot, "normal_map"}, std::pair{kOpacityMapSlot, "opacity_map"}}) {
    // The fragment text samples all four maps even when their flag in maps is off, so each is
    // declared whatever the material uses. The flags x, y, z and w choose metallic, roughness,
    // normal and opacity in that order.
    desc.textures.push_back({.slot = slot, .sample_type = gfx::TextureSampleType::kFloat});
    // The maps borrow the surface image's sampler and so get its filtering and wrapping; no new
    // sampler entry is needed. They are also read at the same flipped coordinates, whereas
    // ApplyNormalMap takes the unflipped ones so that its bitangent points towards growing v.
    desc.texture_sampler_pairs.push_back({slot, kSurfaceSamplerSlot, name});
  }
  return desc;
}

}  // namespace render
