// Draw calls inside a pass: pipeline state, bindings, uniform blocks and instanced draws.
#include <fmt/format.h>

#include "detail/DeviceState.h"
#include "detail/GlEnums.h"

namespace gfx {
namespace {

// Looks the pipeline up by id at each use instead of keeping a pointer, so callers get null when
// it is no longer there or not valid.
detail::PipelineRecord* CurrentPipeline(detail::DeviceState& device) {
  detail::PipelineRecord* pipeline = device.pipelines.Find(device.current_pipeline.id);
  return pipeline != nullptr && pipeline->state == ResourceState::kValid ? pipeline : nullptr;
}

// A pipeline refers to its shader by id only, so the shader can go away before the pipeline does.
// Callers must handle null.
detail::ShaderRecord* PipelineShader(detail::DeviceState& device, const detail::PipelineRecord& pipeline) {
  detail::ShaderRecord* shader = device.shaders.Find(pipeline.desc.shader.id);
  return shader != nullptr && shader->state == ResourceState::kValid ? shader : nullptr;
}

// The winding is set even when culling is off, since it also decides gl_FrontFacing in the
// fragment shader.
void SetCulling(CullMode cull_mode, FaceWinding winding) {
  glFrontFace(winding == FaceWinding::kClockwise ? GL_CW : GL_CCW);
  if (cull_mode == CullMode::kNone) {
    glDisable(GL_CULL_FACE);
    return;
  }
  glEnable(GL_CULL_FACE);
  glCullFace(cull_mode == CullMode::kFront ? GL_FRONT : GL_BACK);
}

void SetDepth(const DepthState& depth) {
  // The test stays on for every pipeline because GL writes no depth while it is disabled. A
  // pipeline that wants to write without testing compares with kAlways.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(detail::ToGl(depth.compare));
  glDepthMask(depth.write_enabled ? GL_TRUE : GL_FALSE);
  if (depth.bias == 0.0f && depth.bias_slope_scale == 0.0f) {
    glDisable(GL_POLYGON_OFFSET_FILL);
  } else {
    glEnable(GL_POLYGON_OFFSET_FILL);
    // GL takes the slope factor first and the constant units second, the reverse of how the fields
    // are tested above.
    glPolygonOffset(depth.bias_slope_scale, depth.bias);
  }
}

// The mask and blend calls used here affect all draw buffers alike, so one ColorTargetState covers
// every colour attachment. With no colour target the mask becomes 0 and blending goes off,
// whatever the description says.
void SetColor(int color_count, const ColorTargetState& color) {
  unsigned mask = color_count > 0 ? color.write_mask : 0u;
  glColorMask((mask & kColorMaskR) != 0, (mask & kColorMaskG) != 0, (mask & kColorMaskB) != 0,
              (mask & kColorMaskA) != 0);
  if (color_count == 0 || !color.blend.enabled) {
    glDisable(GL_BLEND);
    return;
  }
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  glBlendFuncSeparate(detail::ToGl(color.blend.src_rgb), detail::ToGl(color.blend.dst_rgb),
                      detail::ToGl(color.blend.src_alpha), detail::ToGl(color.blend.dst_alpha));
}

// Sets all eight switches each time, because those of the last pipeline would otherwise stay on,
// and clipping is undefined for an enabled distance the shader does not write. A count of 2
// enables 0 and 1 and disables 2 to 7.
void SetClipDistances(int count) {
  for (int i = 0; i < 8; ++i) {
    if (i < count) {
      glEnable(static_cast<GLenum>(GL_CLIP_DISTANCE0 + i));
    } else {
      glDisable(static_cast<GLenum>(GL_CLIP_DISTANCE0 + i));
    }
  }
}

// BindResources skips kInvalid before asking and sends kUInt down its integer path, so there the
// answer matters for the float formats.
int ComponentCount(VertexFormat format) {
  switch (format) {
    case VertexFormat::kFloat:
    case VertexFormat::kUInt:
      return 1;
    case VertexFormat::kFloat2:
      return 2;
    case VertexFormat::kFloat3:
      return 3;
    case VertexFormat::kFloat4:
      return 4;
    case VertexFormat::kInvalid:
      break;
  }
  return 0;
}

// Depth images are read only through comparison samplers, colour images only through filtering ones.
std::string PairProblem(const detail::ShaderRecord& shader, const TextureSamplerPairDesc& pair,
                        const detail::ImageRecord& image, const detail::SamplerRecord& sampler) {
  // Expects the pair to name slots that the shader declares, as the entries found are read
  // directly.
  auto texture = std::ranges::find(shader.textures, pair.texture_slot, &TextureSlotDesc::slot);
  auto declared = std::ranges::find(shader.samplers, pair.sampler_slot, &SamplerSlotDesc::slot);
  bool wants_depth = texture->sample_type == TextureSampleType::kDepth;
  // Catches a mismatch both ways: a depth image in a colour slot and a colour image in a depth
  // slot.
  if (detail::IsDepthFormat(image.format) != wants_depth) {
    return fmt::format("texture slot {} wants a {} image", pair.texture_slot, wants_depth ? "depth" : "colour");
  }
  bool wants_comparison = declared->type == SamplerType::kComparison;
  if (sampler.comparison != wants_comparison) {
    return fmt::format("sampler slot {} wants a {} sampler", pair.sampler_slot,
                       wants_comparison ? "comparison" : "filtering");
  }
  return {};
}

// Empty when every buffer, texture and sampler the pipeline reads is bound, valid and of the declared kind.
std::string BindResources(detail::DeviceState& device, const detail::PipelineRecord& pipeline,
                          const detail::ShaderRecord& shader, const Bindings& bindings) {
  const VertexLayout& layout = pipeline.desc.layout;
  // The position in the attribute list is the shader's attribute location.
  for (size_t location = 0; location < layout.attributes.size(); ++location) {
    const VertexAttribute& attribute = layout.attributes[location];
    auto gl_location = static_cast<GLuint>(location);
    if (attribute.format == VertexFormat::kInvalid) {
      // The vertex array is shared, so a location that an earlier pipeline enabled has to be
      // switched off here.
      glDisableVertexAttribArray(gl_location);
      continue;
    }
    auto slot = static_cast<size_t>(attribute.buffer_slot);
    const detail::BufferRecord* buffer = device.buffers.Find(bindings.vertex_buffers[slot].id);
    if (buffer == nullptr || buffer->state != ResourceState::kValid || buffer->usage != BufferUsage::kVertex) {
      return fmt::format("vertex buffer slot {} holds no valid vertex buffer", slot);
    }
    // The attribute pointer call below records whichever buffer is bound to GL_ARRAY_BUFFER at
    // that moment, so the bind must come first.
    glBindBuffer(GL_ARRAY_BUFFER, buffer->name);
    const VertexBufferLayout& buffer_layout = layout.buffers[slot];
    // GL takes the byte offset in the form of a pointer. A buffer bound at offset 256 with an
    // attribute at offset 12 reads from byte 268.
    const auto* offset =
        reinterpret_cast<const void*>(static_cast<uintptr_t>(bindings.vertex_buffer_offsets[slot] + attribute.offset));
    if (attribute.format == VertexFormat::kUInt) {
      glVertexAttribIPointer(gl_location, 1, GL_UNSIGNED_INT, buffer_layout.stride, offset);
    } else {
      glVertexAttribPointer(gl_location, ComponentCount(attribute.format), GL_FLOAT, GL_FALSE, buffer_layout.stride,
                            offset);
    }
    // Divisor 1 advances the attribute once per instance and 0 once per vertex. It is written in
    // both cases because the vertex array remembers the last value.
    glVertexAttribDivisor(gl_location, buffer_layout.step == VertexStep::kPerInstance ? 1 : 0);
    glEnableVertexAttribArray(gl_location);
  }
  if (pipeline.desc.index_type != IndexType::kNone) {
    const detail::BufferRecord* buffer = device.buffers.Find(bindings.index_buffer.id);
    if (buffer == nullptr || buffer->state != ResourceState::kValid || buffer->usage != BufferUsage::kIndex) {
      return "the index buffer is not a valid index buffer";
    }
    // The vertex array keeps this binding, but the offset is an argument of the draw call, so it
    // is saved for Draw to add.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer->name);
    device.index_buffer_offset = bindings.index_buffer_offset;
  }
  // Texture units follow the order of the pairs, not the slot numbers. One texture slot used with
  // two samplers therefore takes two units, each with its own sampler.
  for (size_t unit = 0; unit < shader.pairs.size(); ++unit) {
    const TextureSamplerPairDesc& pair = shader.pairs[unit];
    const detail::ImageRecord* image =
        detail::FindViewImage(device, bindings.textures[static_cast<size_t>(pair.texture_slot)], ViewKind::kTexture);
    const detail::SamplerRecord* sampler =
        device.samplers.Find(bindings.samplers[static_cast<size_t>(pair.sampler_slot)].id);
    if (image == nullptr) return fmt::format("texture slot {} holds no valid texture view", pair.texture_slot);
    if (sampler == nullptr || sampler->state != ResourceState::kValid) {
      return fmt::format("sampler slot {} holds no valid sampler", pair.sampler_slot);
    }
    // Checked before this pair is bound, so a mismatched image and sampler never reach their unit.
    if (std::string problem = PairProblem(shader, pair, *image, *sampler); !problem.empty()) return problem;
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    glBindTexture(GL_TEXTURE_2D, image->name);
    glBindSampler(static_cast<GLuint>(unit), sampler->name);
  }
  return {};
}

}  // namespace

// Must run inside a usable pass and before ApplyBindings and ApplyUniforms, which read their
// layout from the current pipeline. The old pipeline is dropped first, so after any refusal here
// nothing is current and Draw does nothing.
void ApplyPipeline(Pipeline pipeline) {
  detail::DeviceState* device = detail::Device();
  if (device == nullptr || !device->pass.usable) return;
  device->current_pipeline = {};
  device->bindings_ready = false;
  // This is where a refused uniform block is forgiven: a new pipeline starts clean.
  device->uniforms_refused = false;
  detail::PipelineRecord* record = device->pipelines.Find(pipeline.id);
  if (record == nullptr || record->state != ResourceState::kValid) {
    detail::Log(*device, "applied pipeline is not valid");
    return;
  }
  const detail::ShaderRecord* shader = PipelineShader(*device, *record);
  if (shader == nullptr) {
    detail::Log(*device, "pipeline '" + record->desc.label + "' has lost its shader");
    return;
  }
  // Multisampling and the presence of colour have to agree with what BeginPass recorded. The
  // number of colour attachments is not compared, only whether there are any.
  if (record->desc.sample_count != device->pass.sample_count ||
      (record->desc.color_count > 0) != device->pass.has_color) {
    detail::Log(*device, "pipeline '" + record->desc.label + "' does not match the pass's samples or colour target");
    return;
  }
  glUseProgram(shader->program);
  SetCulling(record->desc.cull_mode, record->desc.face_winding);
  SetDepth(record->desc.depth);
  SetColor(record->desc.color_count, record->desc.color);
  SetClipDistances(shader->clip_distances);
  // Recorded only once all the GL state is set, which makes the pipeline visible to
  // CurrentPipeline.
  device->current_pipeline = pipeline;
}

// Needs a current pipeline, and has to be repeated after each ApplyPipeline, which clears
// bindings_ready.
void ApplyBindings(const Bindings& bindings) {
  detail::DeviceState* device = detail::Device();
  if (device == nullptr) return;
  device->bindings_ready = false;
  detail::PipelineRecord* pipeline = CurrentPipeline(*device);
  detail::ShaderRecord* shader = pipeline != nullptr ? PipelineShader(*device, *pipeline) : nullptr;
  if (shader == nullptr) return;
  // A problem found halfway leaves some attributes or units already changed. bindings_ready stays
  // false then, so Draw cannot use the mixture.
  if (std::string problem = BindResources(*device, *pipeline, *shader, bindings); !problem.empty()) {
    detail::Log(*device, "bindings for pipeline '" + pipeline->desc.label + "': " + problem);
    return;
  }
  device->bindings_ready = true;
}

// Copies one uniform block into the shared ring buffer and binds that range to the slot. The
// binding lasts until the slot is set again, so several draws can use the same data.
void ApplyUniforms(int slot, std::span<const std::byte> data) {
  detail::DeviceState* device = detail::Device();
  if (device == nullptr) return;
  detail::PipelineRecord* pipeline = CurrentPipeline(*device);
  detail::ShaderRecord* shader = pipeline != nullptr ? PipelineShader(*device, *pipeline) : nullptr;
  if (shader == nullptr) return;
  // An out-of-range slot counts as size 0, the same as a slot the shader does not declare, and
  // both are refused below.
  int declared = slot >= 0 && slot < kMaxUniformBlocks ? shader->uniform_sizes[static_cast<size_t>(slot)] : 0;
  auto size = static_cast<int>(data.size());
  if (declared == 0 || declared != size) {
    detail::Log(*device, fmt::format("uniform data for slot {} of pipeline '{}' has {} bytes, the shader declares {}",
                                     slot, pipeline->desc.label, size, declared));
    // Blocks the draws that follow until the next ApplyPipeline, so nothing is drawn with stale or
    // missing uniforms. A later accepted block does not lift it.
    device->uniforms_refused = true;
    return;
  }
  glBindBuffer(GL_UNIFORM_BUFFER, device->uniform_ring);
  // A block is never split across the end. With a ring of 4194304 bytes and an offset of 4194048,
  // a block of 512 would end at 4194560, so writing starts again at 0.
  if (device->uniform_ring_offset + size > device->uniform_ring_size) {
    // A fresh store lets the driver keep the old one for draws still reading it.
    glBufferData(GL_UNIFORM_BUFFER, device->uniform_ring_size, nullptr, GL_STREAM_DRAW);
    device->uniform_ring_offset = 0;
  }
  int offset = device->uniform_ring_offset;
  glBufferSubData(GL_UNIFORM_BUFFER, offset, size, data.data());
  glBindBufferRange(GL_UNIFORM_BUFFER, static_cast<GLuint>(slot), device->uniform_ring, offset, size);
  // Keeps the division below away from zero.
  int alignment = std::max(device->uniform_alignment, 1);
  // Rounds up to the next allowed start for glBindBufferRange. With an alignment of 256, a block
  // of 100 bytes at 0 moves the offset to 355 / 256 * 256 = 256.
  device->uniform_ring_offset = (offset + size + alignment - 1) / alignment * alignment;
}

// Skips silently unless ApplyBindings has succeeded since the last ApplyPipeline and no uniform
// block was refused. The causes were logged earlier, so nothing is logged here for each draw.
void Draw(int base_element, int element_count, int instance_count) {
  detail::DeviceState* device = detail::Device();
  if (device == nullptr || !device->bindings_ready || device->uniforms_refused || element_count <= 0 ||
      instance_count <= 0)
    return;
  // Looked up again because the pipeline may have gone away since the bindings were applied.
  detail::PipelineRecord* pipeline = CurrentPipeline(*device);
  if (pipeline == nullptr) return;
  // Counted after the checks, so skipped draws do not show in the statistics.
  ++device->pass_draws.draw_calls;
  device->pass_draws.instances += static_cast<uint64_t>(instance_count);
  GLenum primitive = detail::ToGl(pipeline->desc.primitive);
  IndexType index_type = pipeline->desc.index_type;
  if (index_type == IndexType::kNone) {
    // Without indices, base_element is the first vertex.
    glDrawArraysInstanced(primitive, base_element, element_count, instance_count);
    return;
  }
  // With indices, base_element counts indices and has to become bytes. Element 6 of 16-bit indices
  // in a buffer bound at offset 64 starts at 64 + 6 * 2 = 76.
  int index_size = index_type == IndexType::kUInt16 ? 2 : 4;
  const auto* first =
      reinterpret_cast<const void*>(static_cast<uintptr_t>(device->index_buffer_offset + base_element * index_size));
  glDrawElementsInstanced(primitive, element_count,
                          index_type == IndexType::kUInt16 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT, first,
                          instance_count);
}

void Flush() {
  if (detail::Device() != nullptr) glFlush();
}

// BeginPass resets these counts and EndPass leaves them, so the figures of the last pass can still
// be read until the next one begins.
DrawStats QueryDrawStats() {
  const detail::DeviceState* device = detail::Device();
  return device != nullptr ? device->pass_draws : DrawStats{};
}

}  // namespace gfx
