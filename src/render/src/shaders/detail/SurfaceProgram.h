// What `model_shader` and `pbr_shader` share: the GLSL 410 vertex inputs, varyings, vertex placement and fragment
// steps before shading, and the vertex block, textures and samplers of their descriptions. Program text given to these
// functions may declare varyings as `VARYING type name;`, which reads `out` in the vertex stage and `in` in the
// fragment stage.
#pragma once

#include <string>
#include <string_view>

#include "gfx/ShaderDesc.h"

namespace render::detail {

// `uniform_block` declares view_projection, options, reveal_params, texture_scale, clip_planes, shadow_matrix and
// shadow_params; `program_text` declares the program's own varyings and its main(), which calls PlaceSurfaceVertex().
std::string SurfaceVertexSource(std::string_view uniform_block, std::string_view program_text);

// `uniform_block` is the vertex stage's, read here for the values that hold for the whole draw; `program_text`
// declares the program's own varyings, blocks and textures and its main(), which calls DiscardClippedOrHidden() first
// and may use SurfaceUv() and GetSunlight(). A `plain` program defines PLAIN_SURFACE and skips the section clipping: it
// serves surfaces with no image and no section cut, and reads neither their clip distances nor their texture
// coordinates, which the linker then drops; software rasterisers pay for every varying per fragment.
std::string SurfaceFragmentSource(std::string_view uniform_block, std::string_view program_text, bool plain = false);

// The vertex block at slot 0, the surface image and shadow map with their samplers at slots 0 and 1.
gfx::ShaderDesc SurfaceShaderDesc(std::string vertex_source, std::string fragment_source, std::string vertex_block_name,
                                  int vertex_block_size, std::string label);

}  // namespace render::detail
