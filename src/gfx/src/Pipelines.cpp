// Pipelines: a shader with its vertex layout and fixed-function states, checked once at creation.
#include <fmt/format.h>

#include "detail/DeviceState.h"

namespace gfx {
namespace {

// Turns a description into a pooled record that holds a copy of it with the environment's defaults
// filled in. The check here returns the first problem found, worded as the tail of a log line, or
// an empty string when there is none. A refused description is still stored, marked failed, so
// that its handle can be queried. No GL object is made here, so destroying a pipeline only frees
// its slot.
std::string PipelineDescProblem(detail::DeviceState& device, const PipelineDesc& desc) {
  const detail::ShaderRecord* shader = device.shaders.Find(desc.shader.id);
  if (shader == nullptr || shader->state != ResourceState::kValid) return "has no valid shader";
  if (desc.color_count < 0 || desc.color_count > 1) return "supports one colour target at most";
  for (size_t location = 0; location < desc.layout.attributes.size(); ++location) {
    const VertexAttribute& attribute = desc.layout.attributes[location];
    // An attribute without a format marks an unused location, so the used ones may have gaps.
    if (attribute.format == VertexFormat::kInvalid) continue;
    if (attribute.buffer_slot < 0 || attribute.buffer_slot >= kMaxVertexBuffers) {
      return fmt::format("reads attribute {} from buffer slot {}", location, attribute.buffer_slot);
    }
    if (desc.layout.buffers[static_cast<size_t>(attribute.buffer_slot)].stride <= 0) {
      return fmt::format("reads attribute {} from a buffer slot without stride", location);
    }
  }
  return {};
}

}  // namespace

Pipeline MakePipeline(const PipelineDesc& desc) {
  detail::DeviceState* device = detail::Device();
  if (device == nullptr) return {};
  detail::PipelineRecord record{.state = ResourceState::kValid, .desc = desc};
  const EnvironmentDefaults& environment = device->environment;
  // 0 asks for the environment's count: with 4 there, 0 becomes 4 and an explicit 1 stays 1.
  if (record.desc.sample_count == 0) record.desc.sample_count = environment.sample_count;
  // A default colour format becomes kNone when the pipeline has no colour target.
  if (record.desc.color.format == PixelFormat::kDefault) {
    record.desc.color.format = desc.color_count > 0 ? environment.color_format : PixelFormat::kNone;
  }
  if (record.desc.depth.format == PixelFormat::kDefault) record.desc.depth.format = environment.depth_format;
  if (std::string problem = PipelineDescProblem(*device, desc); !problem.empty()) {
    detail::Log(*device, "pipeline '" + desc.label + "' " + problem);
    record.state = ResourceState::kFailed;
  }
  return {device->pipelines.Add(std::move(record))};
}

ResourceState QueryState(Pipeline pipeline) {
  detail::DeviceState* device = detail::Device();
  const detail::PipelineRecord* record = device != nullptr ? device->pipelines.Find(pipeline.id) : nullptr;
  return record != nullptr ? record->state : ResourceState::kInvalid;
}

// Returns a copy with the defaults already resolved, for a failed pipeline too; nullopt without a
// device or for an unknown or stale handle.
std::optional<PipelineDesc> QueryDesc(Pipeline pipeline) {
  detail::DeviceState* device = detail::Device();
  const detail::PipelineRecord* record = device != nullptr ? device->pipelines.Find(pipeline.id) : nullptr;
  if (record == nullptr) return std::nullopt;
  return record->desc;
}

void Destroy(Pipeline pipeline) {
  detail::DeviceState* device = detail::Device();
  if (device != nullptr) device->pipelines.Remove(pipeline.id);
}

}  // namespace gfx
