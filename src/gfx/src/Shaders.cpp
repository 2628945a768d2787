// Shader programs from GLSL 410 text: compiled, linked and matched against their declared blocks and slots.
#include <fmt/format.h>

#include "detail/DeviceState.h"

namespace gfx {
namespace {

// Compiles both stages, links them, then checks the program against the blocks and texture-sampler
// pairs its description declares. Each step reports failure by a 0 name or a problem text, and the
// GL objects made so far are deleted. The outcome is pooled either way, as a valid or a failed
// record. Block slots and texture units are fixed into the program once, at creation, and the
// record keeps the declared sizes, pairs and slots beside it.
std::string ShaderInfoLog(GLuint shader) {
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
  glGetShaderInfoLog(shader, length, nullptr, log.data());
  return log;
}

std::string ProgramInfoLog(GLuint program) {
  GLint length = 0;
  glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
  std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
  glGetProgramInfoLog(program, length, nullptr, log.data());
  return log;
}

// Returns a shader object that the caller must delete, or 0 after logging the compiler's message.
GLuint CompileStage(detail::DeviceState& device, GLenum stage, const std::string& source, const std::string& label) {
  GLuint shader = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint compiled = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
  if (compiled == GL_TRUE) return shader;
  // The info log belongs to the shader object, so it is read before the delete below.
  detail::Log(device, fmt::format("shader '{}' {} stage does not compile: {}", label,
                                  stage == GL_VERTEX_SHADER ? "vertex" : "fragment", ShaderInfoLog(shader)));
  glDeleteShader(shader);
  return 0;
}

GLuint LinkProgram(detail::DeviceState& device, const ShaderDesc& desc) {
  GLuint vertex = CompileStage(device, GL_VERTEX_SHADER, desc.vertex_source, desc.label);
  // Compiled even when the vertex stage failed, so that one attempt logs the errors of both
  // stages.
  GLuint fragment = CompileStage(device, GL_FRAGMENT_SHADER, desc.fragment_source, desc.label);
  GLuint program = 0;
  if (vertex != 0 && fragment != 0) {
    program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
      detail::Log(device, fmt::format("shader '{}' does not link: {}", desc.label, ProgramInfoLog(program)));
      glDeleteProgram(program);
      program = 0;
    }
  }
  // The program keeps the compiled stages it needs.
  glDeleteShader(vertex);
  // GL ignores the name 0, so a stage that failed to compile needs no check here.
  glDeleteShader(fragment);
  return program;
}

bool HasSlot(const auto& slots, int slot) {
  return std::ranges::any_of(slots, [slot](const auto& entry) { return entry.slot == slot; });
}

// Binds each block to its slot and each texture-sampler pair to its texture unit; empty when all match.
std::string BindInterface(GLuint program, const ShaderDesc& desc, detail::ShaderRecord& record) {
  for (const UniformBlockDesc& block : desc.uniform_blocks) {
    if (block.slot < 0 || block.slot >= kMaxUniformBlocks || block.size <= 0) {
      return fmt::format("uniform block '{}' has slot {} and size {}", block.glsl_name, block.slot, block.size);
    }
    // Noted before the lookup, so a block the program does not use still has its declared size on
    // record.
    record.uniform_sizes[static_cast<size_t>(block.slot)] = block.size;
    GLuint index = glGetUniformBlockIndex(program, block.glsl_name.c_str());
    // A block the program does not use has no index; data applied to it goes nowhere.
    if (index == GL_INVALID_INDEX) continue;
    GLint size = 0;
    glGetActiveUniformBlockiv(program, index, GL_UNIFORM_BLOCK_DATA_SIZE, &size);
    // The sizes must match exactly: a std140 block of a mat4 and a vec4 takes 64 + 16 = 80 bytes,
    // so a declared 76 is refused.
    if (size != block.size) {
      return fmt::format("uniform block '{}' has {} bytes, not {}", block.glsl_name, size, block.size);
    }
    glUniformBlockBinding(program, index, static_cast<GLuint>(block.slot));
  }
  // glUniform1i writes to the program in use, so this one must be current while the units are set.
  glUseProgram(program);
  for (size_t unit = 0; unit < desc.texture_sampler_pairs.size(); ++unit) {
    const TextureSamplerPairDesc& pair = desc.texture_sampler_pairs[unit];
    if (!HasSlot(desc.textures, pair.texture_slot) || !HasSlot(desc.samplers, pair.sampler_slot)) {
      return fmt::format("'{}' pairs undeclared slots", pair.glsl_name);
    }
    GLint location = glGetUniformLocation(program, pair.glsl_name.c_str());
    // A pair's index is its texture unit: the uniform of pair 2 is set to 2. An inactive uniform
    // has location -1 and is skipped, but its unit stays taken, so later pairs do not shift.
    if (location >= 0) glUniform1i(location, static_cast<GLint>(unit));
  }
  glUseProgram(0);
  return {};
}

}  // namespace

Shader MakeShader(const ShaderDesc& desc) {
  detail::DeviceState* device = detail::Device();
  if (device == nullptr) return {};
  // Starts out failed and turns valid only after both linking and binding succeed. A failed record
  // is pooled too, so its handle reports kFailed rather than kInvalid.
  detail::ShaderRecord record{.state = ResourceState::kFailed,
                              .pairs = desc.texture_sampler_pairs,
                              .textures = desc.textures,
                              .samplers = desc.samplers,
                              .clip_distances = desc.clip_distances};
  if (desc.texture_sampler_pairs.size() > kMaxTextureSlots || desc.clip_distances < 0 || desc.clip_distances > 8) {
    detail::Log(*device, "shader '" + desc.label + "' asks for more slots than the layer has");
  } else if (GLuint program = LinkProgram(*device, desc); program != 0) {
    std::string problem = BindInterface(program, desc, record);
    if (problem.empty()) {
      record.program = program;
      record.state = ResourceState::kValid;
    } else {
      detail::Log(*device, "shader '" + desc.label + "': " + problem);
      glDeleteProgram(program);
    }
  }
  uint32_t id = device->shaders.Add(record);
  // Id 0 means the pool is full. Add took a copy, so the program's name is still at hand here; it
  // is 0 if the shader failed, which GL ignores.
  if (id == 0) glDeleteProgram(record.program);
  return {id};
}

ResourceState QueryState(Shader shader) {
  detail::DeviceState* device = detail::Device();
  const detail::ShaderRecord* record = device != nullptr ? device->shaders.Find(shader.id) : nullptr;
  return record != nullptr ? record->state : ResourceState::kInvalid;
}

void Destroy(Shader shader) {
  detail::DeviceState* device = detail::Device();
  detail::ShaderRecord* record = device != nullptr ? device->shaders.Find(shader.id) : nullptr;
  if (record == nullptr) return;
  // A failed shader holds program 0, for which this does nothing.
  glDeleteProgram(record->program);
  device->shaders.Remove(shader.id);
}

}  // namespace gfx
