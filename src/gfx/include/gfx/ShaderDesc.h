// Description of a shader program given as GLSL 410 text, with its uniform blocks and texture and sampler slots.
#pragma once

#include <string>
#include <vector>

namespace gfx {

enum class ShaderStage { kVertex, kFragment };

// Uniform blocks are std140 and share one slot range across both stages.
struct UniformBlockDesc {
  int slot = 0;
  ShaderStage stage = ShaderStage::kVertex;
  int size = 0;
  std::string glsl_name;
};

enum class TextureSampleType { kFloat, kDepth };
enum class SamplerType { kFiltering, kComparison };

struct TextureSlotDesc {
  int slot = 0;
  TextureSampleType sample_type = TextureSampleType::kFloat;
};

struct SamplerSlotDesc {
  int slot = 0;
  SamplerType type = SamplerType::kFiltering;
};

// One GLSL sampler uniform reading the texture of one slot through the sampler of another.
struct TextureSamplerPairDesc {
  int texture_slot = 0;
  int sampler_slot = 0;
  std::string glsl_name;
};

struct ShaderDesc {
  std::string vertex_source;
  std::string fragment_source;
  std::vector<UniformBlockDesc> uniform_blocks;
  std::vector<TextureSlotDesc> textures;
  std::vector<SamplerSlotDesc> samplers;
  std::vector<TextureSamplerPairDesc> texture_sampler_pairs;
  // gl_ClipDistance[0 .. n - 1] written by the vertex stage.
  int clip_distances = 0;
  std::string label;
};

}  // namespace gfx
