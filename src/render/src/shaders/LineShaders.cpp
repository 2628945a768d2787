// `lines_shader` widens each segment instance into a screen-aligned quad with square caps (near-clipped, optionally
// depth-clamped and dotted); `model_lines_shader` draws edge points as hardware lines for every placement.
#include <string>
#include <string_view>

#include "render/LineRenderer.h"

namespace render {

namespace {

// Has no #version line because LinesShaderDesc puts that and BLACK_LINES in front. The six
// vertices of an instance take the same branches, so a segment is dropped or kept whole. An end
// with z > w moves onto the plane z = w before the divide by w: with w - z at -1 for a and 3 for
// b, t = 0.25 brings a to zero, and its section distances move by the same t. A segment under 1e-4
// pixels has no direction to normalise and is dropped. With viewport_params.z = 2 each side and
// each cap reaches one pixel out, for a quad two pixels wide.
constexpr std::string_view kLinesVertexSource = R"(
layout(location = 0) in vec3 start;
layout(location = 1) in vec3 end;
#ifdef BLACK_LINES
const vec4 color = vec4(0.0, 0.0, 0.0, 1.0);
const float explicit_color = 1.0;
#else
layout(location = 2) in vec4 color;
layout(location = 3) in float explicit_color;
#endif
layout(std140) uniform lines_vs_params {
  mat4 view_projection;
  mat4 model;
  vec4 inherited_color;
  vec4 viewport_params;
  vec4 options;
  vec4 clip_planes[4];
};
out vec4 line_color;
out vec4 clip_distance;
out float line_position;
flat out float dotted;
const vec2 kCorners[6] = vec2[6](vec2(0.0, -1.0), vec2(1.0, -1.0), vec2(1.0, 1.0), vec2(0.0, -1.0), vec2(1.0, 1.0),
                                 vec2(0.0, 1.0));
// Every vertex of a segment that draws nothing lands here, outside the clip volume.
const vec4 kOutside = vec4(2.0, 2.0, 2.0, 1.0);
vec4 ClipDistances(vec4 world) {
  return vec4(dot(clip_planes[0], world), dot(clip_planes[1], world), dot(clip_planes[2], world),
              dot(clip_planes[3], world));
}
vec4 ClampDepth(vec4 p) {
  if (options.w > 0.5 && p.w > 0.0) p.z = clamp(p.z, viewport_params.w * p.w, p.w);
  return p;
}
void main() {
  vec2 c = kCorners[gl_VertexID % 6];
  vec4 world_a = model * vec4(start, 1.0);
  vec4 world_b = model * vec4(end, 1.0);
  vec4 a = ClampDepth(view_projection * world_a);
  vec4 b = ClampDepth(view_projection * world_b);
  vec4 clip_a = ClipDistances(world_a);
  vec4 clip_b = ClipDistances(world_b);
  vec4 mixed = mix(color, inherited_color, (1.0 - explicit_color) * options.x);
  line_color = vec4(mix(mixed.rgb, vec3(0.8), options.y), mixed.a);
  dotted = options.z;
  clip_distance = vec4(0.0);
  line_position = 0.0;
  float da = a.w - a.z;
  float db = b.w - b.z;
  if (da < 0.0 && db < 0.0) {
    gl_Position = kOutside;
    return;
  }
  if (da < 0.0) {
    float t = da / (da - db);
    a += (b - a) * t;
    clip_a += (clip_b - clip_a) * t;
  } else if (db < 0.0) {
    float t = db / (db - da);
    b += (a - b) * t;
    clip_b += (clip_a - clip_b) * t;
  }
  vec2 d = (b.xy / b.w - a.xy / a.w) * viewport_params.xy * 0.5;
  float length_on_screen = length(d);
  if (length_on_screen < 1e-4) {
    gl_Position = kOutside;
    return;
  }
  vec2 n = d / length_on_screen;
  vec4 p = mix(a, b, c.x);
  p.xy += (vec2(-n.y, n.x) * c.y + n * (2.0 * c.x - 1.0)) * viewport_params.z / viewport_params.xy * p.w;
  clip_distance = mix(clip_a, clip_b, c.x);
  // Multiplied by w here and by 1/w per fragment, so that dots keep their screen length under perspective.
  line_position = c.x * length_on_screen * p.w;
  gl_Position = p;
}
)";

// One negative distance out of the four is enough to cut a fragment, while a plane of zeros gives
// 0 everywhere and cuts nothing. Dots are 2 pixels long with gaps of 4: 13 pixels along the
// segment leaves a remainder of 1 and is drawn, 15 leaves 3 and is discarded.
constexpr std::string_view kLinesFragmentSource = R"(#version 410
in vec4 line_color;
in vec4 clip_distance;
in float line_position;
flat in float dotted;
out vec4 frag_color;
void main() {
  if (min(min(clip_distance.x, clip_distance.y), min(clip_distance.z, clip_distance.w)) < 0.0) discard;
  if (dotted > 0.5 && mod(line_position * gl_FragCoord.w, 6.0) >= 2.0) discard;
  frag_color = line_color;
}
)";

// A plain program serves frames without section planes: no clip distances, and no discard, which would keep the
// depth test from running before the fragments. The colour is the same at both ends of an edge, so it is flat: a
// software rasteriser sets up every value passed per line, and a flat one costs least. When every edge of the draw
// has the same colour, it comes from the block and nothing is passed at all.
constexpr std::string_view kModelLinesBlock = R"(
layout(std140) uniform model_lines_vs_params {
  mat4 view_projection;
  vec4 options;
  vec4 clip_planes[4];
  vec4 shared_color;
};
)";

// The placement columns come in as four vec4 attributes and rebuild the matrix for each vertex.
// The depth offset is applied in clip space, so after the divide the depth is z/w * (1 +
// options.y) + options.z: 0.5 with options of 0.01 and 0.001 ends at 0.506. Inputs and outputs
// under the two defines have to match those of the fragment text, or the stages won't link.
constexpr std::string_view kModelLinesVertexSource = R"(
layout(location = 0) in vec3 position;
layout(location = 1) in vec4 color;
layout(location = 2) in vec4 placement0;
layout(location = 3) in vec4 placement1;
layout(location = 4) in vec4 placement2;
layout(location = 5) in vec4 placement3;
#ifndef SHARED_COLOR
flat out vec4 line_color;
#endif
#ifndef PLAIN_LINES
out vec4 clip_distance;
#endif
void main() {
  vec4 world = mat4(placement0, placement1, placement2, placement3) * vec4(position, 1.0);
#ifndef PLAIN_LINES
  clip_distance = vec4(dot(clip_planes[0], world), dot(clip_planes[1], world), dot(clip_planes[2], world),
                       dot(clip_planes[3], world));
#endif
  vec4 clip = view_projection * world;
  clip.z += options.y * clip.z + options.z * clip.w;
  gl_Position = clip;
#ifndef SHARED_COLOR
  line_color = vec4(mix(color.rgb, vec3(0.8), options.x), color.a);
#endif
}
)";

// With SHARED_COLOR the name line_color becomes a macro over the uniform block, so main() reads
// the same in every variant. It repeats the fade to grey that the vertex text applies otherwise,
// so a change to one formula belongs in both.
constexpr std::string_view kModelLinesFragmentSource = R"(
#ifdef SHARED_COLOR
#define line_color vec4(mix(shared_color.rgb, vec3(0.8), options.x), shared_color.a)
#else
flat in vec4 line_color;
#endif
#ifndef PLAIN_LINES
in vec4 clip_distance;
#endif
out vec4 frag_color;
void main() {
#ifndef PLAIN_LINES
  if (min(min(clip_distance.x, clip_distance.y), min(clip_distance.z, clip_distance.w)) < 0.0) discard;
#endif
  frag_color = line_color;
}
)";

// Builds one stage's text, and both stages must be given the same variant because the defines
// decide which values pass between them. With both flags set nothing is passed but the position.
std::string ModelLinesSource(std::string_view body, ModelLinesVariant variant) {
  // GLSL wants #version ahead of everything else, and the defines have to stand before the body
  // whose #ifndef lines test them.
  std::string source = "#version 410\n";
  if (variant.plain) source += "#define PLAIN_LINES\n";
  if (variant.shared_color) source += "#define SHARED_COLOR\n";
  // Goes into both stages word for word, since a block of one name must be declared alike in a
  // linked program. It precedes the body, which uses its members by their bare names.
  source += kModelLinesBlock;
  source += body;
  return source;
}

// Gives each of the four variants its own label, for instance
// "plain-shared-color-model-lines-shader" when both flags are set.
std::string ModelLinesLabel(ModelLinesVariant variant) {
  std::string label = variant.plain ? "plain-" : "";
  if (variant.shared_color) label += "shared-color-";
  return label + "model-lines-shader";
}

}  // namespace

gfx::ShaderDesc LinesShaderDesc(LinesColor color) {
  const bool black = color == LinesColor::kBlack;
  // The define has to go between #version and the body, which is why only the vertex text is put
  // together here. The std140 block takes two matrices and seven vec4, 2 * 64 + 7 * 16 = 240
  // bytes, and LinesVsParams has to follow the same order and size.
  return {.vertex_source = std::string(black ? "#version 410\n#define BLACK_LINES\n" : "#version 410\n") +
                           std::string(kLinesVertexSource),
          .fragment_source = std::string(kLinesFragmentSource),
          .uniform_blocks = {{.slot = kVsParamsSlot,
                              .stage = gfx::ShaderStage::kVertex,
                              .size = sizeof(LinesVsParams),
                              .glsl_name = "lines_vs_params"}},
          .label = black ? "black-lines-shader" : "lines-shader"};
}

// Passes the one variant to both stages. The block is listed for the vertex stage, but the
// fragment text reads shared_color and options.x from it too; sharing the name makes it a single
// block in the linked program.
gfx::ShaderDesc ModelLinesShaderDesc(ModelLinesVariant variant) {
  return {.vertex_source = ModelLinesSource(kModelLinesVertexSource, variant),
          .fragment_source = ModelLinesSource(kModelLinesFragmentSource, variant),
          .uniform_blocks = {{.slot = kVsParamsSlot,
                              .stage = gfx::ShaderStage::kVertex,
                              .size = sizeof(ModelLinesVsParams),
                              .glsl_name = "model_lines_vs_params"}},
          .label = ModelLinesLabel(variant)};
}

}  // namespace render
