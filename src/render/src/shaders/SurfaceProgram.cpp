// GLSL 410 text and description parts shared by the two surface programs.
#include "shaders/detail/SurfaceProgram.h"

#include <utility>

#include "render/ModelShaders.h"

namespace render::detail {

namespace {

// The locations are the contract with the vertex layout. appearance_mask is a uint and needs an
// integer attribute, uv carries a divisor in z, and normal_axes0.w isn't part of an axis but says
// whether the instance may recolour the surface.
constexpr std::string_view kSurfaceVertexInputs = R"(
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec4 color;
layout(location = 3) in uint appearance_mask;
layout(location = 4) in vec3 uv;
layout(location = 5) in vec4 placement0;
layout(location = 6) in vec4 placement1;
layout(location = 7) in vec4 placement2;
layout(location = 8) in vec4 placement3;
layout(location = 9) in vec4 normal_axes0;
layout(location = 10) in vec4 normal_axes1;
layout(location = 11) in vec4 normal_axes2;
layout(location = 12) in vec4 instance_color;
)";

// Every vertex of a face carries the face's colour and appearance, so its colour is passed flat: one value a triangle
// for a software rasteriser to set up instead of a plane of four.
constexpr std::string_view kSurfaceVaryings = R"(
VARYING vec4 clip_distance;
VARYING vec3 world_normal;
VARYING vec4 shadow_coord;
VARYING vec4 shadow_shift;
flat VARYING vec4 resolved_color;
VARYING vec3 texture_uv;
)";

// Values that are the same for the whole draw come from the vertex block itself: a software rasteriser sets up
// every value passed from the vertices for each triangle.
constexpr std::string_view kSurfaceDrawValues = R"(
#define shadow_info shadow_params.xzw
#define lighting options.y
#define context_fade options.w
#define pixel_scale reveal_params.x
#define xray reveal_params.y
#define uv_scale texture_scale.xy
)";

// Needs view_projection, clip_planes, shadow_matrix and shadow_params from the program's own
// block. The shift is transformed with w = 0, so adding or subtracting it later equals moving the
// point before the transform. A zero normal gives no shift instead of a division by zero. The
// instance colour replaces the vertex colour only when bit 0 of the mask is clear and
// normal_axes0.w is 1: a mask of 2 takes it, a mask of 3 keeps its own.
constexpr std::string_view kPlaceSurfaceVertex = R"(
vec4 PlaceSurfaceVertex() {
  vec4 world = mat4(placement0, placement1, placement2, placement3) * vec4(position, 1.0);
  clip_distance = vec4(dot(clip_planes[0], world), dot(clip_planes[1], world), dot(clip_planes[2], world),
                       dot(clip_planes[3], world));
  gl_Position = view_projection * world;
  mat3 normal_matrix = mat3(normal_axes0.xyz, normal_axes1.xyz, normal_axes2.xyz);
  world_normal = normal_matrix * normal;
  float length_squared = dot(world_normal, world_normal);
  vec3 unit_normal = length_squared > 0.0 ? world_normal * inversesqrt(length_squared) : vec3(0.0);
  // Receivers are pushed along their normal before the lookup, which keeps surfaces from shadowing themselves. The
  // push is kept apart because a fragment learns only later which side of its face it shows.
  shadow_coord = shadow_matrix * vec4(world.xyz, 1.0);
  shadow_shift = shadow_matrix * vec4(unit_normal * shadow_params.y, 0.0);
  float takes_instance_color = ((appearance_mask & 1u) == 0u ? 1.0 : 0.0) * normal_axes0.w;
  resolved_color = mix(color, instance_color, takes_instance_color);
  texture_uv = uv;
  return world;
}
)";

// In GetSunlight the weights along an axis add up to 3 for any f, for example 0.75 + 1 + 1 + 0.25,
// so the sum reaches 9 when all is lit and the last factor brings it back to 1. With a texel size
// of 0.125, c.x = 0.5 gives t = 3.5, base 3 and f = 0.5, and the gathers cover columns 2 to 5. One
// texel size serves both axes, so the map has to be square. SurfaceUv divides by texture_uv.z,
// which must not be zero.
constexpr std::string_view kSurfaceFragmentCommon = R"(
uniform sampler2D surface_image;
uniform sampler2DShadow shadow_map;

// Section clipping, then hidden geometry shown as one 2 x 2 block of scaled pixels in every 4 x 4 block.
void DiscardClippedOrHidden() {
#ifndef PLAIN_SURFACE
  if (min(min(clip_distance.x, clip_distance.y), min(clip_distance.z, clip_distance.w)) < 0.0) discard;
#endif
  vec2 cell = mod(floor(gl_FragCoord.xy / pixel_scale), 4.0);
  if (lighting > 1.5 && (cell.x >= 2.0 || cell.y >= 2.0)) discard;
}

// One draw may show both sides of a face: a back side turns the normal and the shadow lookup's push around.
vec3 FacingNormal() {
  return normalize(gl_FrontFacing ? world_normal : -world_normal);
}

vec4 FacingShadowCoord() {
  return gl_FrontFacing ? shadow_coord + shadow_shift : shadow_coord - shadow_shift;
}

vec2 SurfaceUv() {
  vec2 t = texture_uv.xy / texture_uv.z * uv_scale;
  return vec2(t.x, 1.0 - t.y);
}

// 1 where fully lit: a 3 x 3 grid of bilinear comparisons one texel apart around c.xy at reference depth c.z, averaged;
// outside the map is lit. Together the nine weigh the 4 x 4 texels under them by (1 - f, 1, 1, f) along each axis, f
// being the lookup's place between texel centres, so four gathers of 2 x 2 comparisons give the same sum for less
// than half the texel reads.
float GetSunlight(vec3 c, float texel_size) {
  if (c.x <= 0.0 || c.x >= 1.0 || c.y <= 0.0 || c.y >= 1.0 || c.z >= 1.0) return 1.0;
  vec2 t = c.xy / texel_size - 0.5;
  vec2 base = floor(t);
  vec2 f = t - base;
  vec2 g = 1.0 - f;
  // A gather at the corner below and left of texel (i, j) returns the comparisons of texels (i - 1, j), (i, j),
  // (i, j - 1) and (i - 1, j - 1) in that order.
  vec4 low_low = textureGather(shadow_map, base * texel_size, c.z);
  vec4 high_low = textureGather(shadow_map, (base + vec2(2.0, 0.0)) * texel_size, c.z);
  vec4 low_high = textureGather(shadow_map, (base + vec2(0.0, 2.0)) * texel_size, c.z);
  vec4 high_high = textureGather(shadow_map, (base + 2.0) * texel_size, c.z);
  float sum = dot(low_low, vec4(g.x, 1.0, g.y, g.x * g.y)) + dot(high_low, vec4(1.0, f.x, f.x * g.y, g.y)) +
              dot(low_high, vec4(g.x * f.y, f.y, 1.0, g.x)) + dot(high_high, vec4(f.y, f.x * f.y, f.x, 1.0));
  return sum * 0.111111111938953399658203125;
}
)";

}  // namespace

// Returns a complete vertex stage around the caller's block and main(). The short names in
// kSurfaceDrawValues are left out, since the vertex text uses the block members directly.
std::string SurfaceVertexSource(std::string_view uniform_block, std::string_view program_text) {
  std::string source = "#version 410\n#define VARYING out\n";
  // GLSL needs declarations ahead of their use: PlaceSurfaceVertex reads the block, the inputs and
  // the varyings, and program_text comes last because its main() calls it.
  for (std::string_view part :
       {uniform_block, kSurfaceVertexInputs, kSurfaceVaryings, kPlaceSurfaceVertex, program_text}) {
    source += part;
  }
  return source;
}

// Must be given the same uniform_block as the vertex stage, because both declare it under one
// name. The plain flag removes the section-plane test from the shared text, and program_text can
// test PLAIN_SURFACE as well to drop its image.
std::string SurfaceFragmentSource(std::string_view uniform_block, std::string_view program_text, bool plain) {
  std::string source = "#version 410\n#define VARYING in\n";
  if (plain) source += "#define PLAIN_SURFACE\n";
  // From kSurfaceDrawValues on, words such as lighting, xray and uv_scale are macros, so
  // program_text can't use them for its own variables or block members. Defines at the head of
  // program_text come after the shared functions and affect only the program's own part.
  for (std::string_view part :
       {uniform_block, kSurfaceDrawValues, kSurfaceVaryings, kSurfaceFragmentCommon, program_text}) {
    source += part;
  }
  return source;
}

// vertex_block_name has to be the block's name in the GLSL text, and vertex_block_size its size in
// bytes. Although the block is listed for the vertex stage, the fragment text reads draw values
// from it as well.
gfx::ShaderDesc SurfaceShaderDesc(std::string vertex_source, std::string fragment_source, std::string vertex_block_name,
                                  int vertex_block_size, std::string label) {
  // The shadow map is a depth texture paired with a comparison sampler because the GLSL side
  // declares it as sampler2DShadow, whose reads return comparison results instead of depths.
  // Callers may append further blocks and textures to the returned description, as PbrShaderDesc
  // does.
  return {.vertex_source = std::move(vertex_source),
          .fragment_source = std::move(fragment_source),
          .uniform_blocks = {{.slot = kVsParamsSlot,
                              .stage = gfx::ShaderStage::kVertex,
                              .size = vertex_block_size,
                              .glsl_name = std::move(vertex_block_name)}},
          .textures = {{.slot = kSurfaceImageSlot, .sample_type = gfx::TextureSampleType::kFloat},
                       {.slot = kShadowMapSlot, .sample_type = gfx::TextureSampleType::kDepth}},
          .samplers = {{.slot = kSurfaceSamplerSlot, .type = gfx::SamplerType::kFiltering},
                       {.slot = kShadowSamplerSlot, .type = gfx::SamplerType::kComparison}},
          .texture_sampler_pairs = {{kSurfaceImageSlot, kSurfaceSamplerSlot, "surface_image"},
                                    {kShadowMapSlot, kShadowSamplerSlot, "shadow_map"}},
          .label = std::move(label)};
}

}  // namespace render::detail
