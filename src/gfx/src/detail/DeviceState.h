// The device's records and GL objects, one device per process, used from the thread that set it up.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "detail/Gl.h"
#include "detail/Pool.h"
#include "gfx/Device.h"

namespace gfx::detail {

struct BufferRecord {
  ResourceState state = ResourceState::kInvalid;
  BufferUsage usage = BufferUsage::kVertex;
  GLuint name = 0;
  int size = 0;
};

struct ImageRecord {
  ResourceState state = ResourceState::kInvalid;
  ImageUsage usage = ImageUsage::kImmutable;
  GLuint name = 0;
  GLenum target = 0;
  int width = 0;
  int height = 0;
  int mip_levels = 1;
  PixelFormat format = PixelFormat::kNone;
  int sample_count = 1;
};

struct ViewRecord {
  ResourceState state = ResourceState::kInvalid;
  ViewKind kind = ViewKind::kTexture;
  Image image;
  int mip_level = 0;
};

struct SamplerRecord {
  ResourceState state = ResourceState::kInvalid;
  GLuint name = 0;
  bool comparison = false;
};

struct ShaderRecord {
  ResourceState state = ResourceState::kInvalid;
  GLuint program = 0;
  // Declared size of each uniform block slot, 0 where none is declared.
  std::array<int, kMaxUniformBlocks> uniform_sizes{};
  // Texture unit i samples pairs[i].
  std::vector<TextureSamplerPairDesc> pairs;
  std::vector<TextureSlotDesc> textures;
  std::vector<SamplerSlotDesc> samplers;
  int clip_distances = 0;
};

struct PipelineRecord {
  ResourceState state = ResourceState::kInvalid;
  PipelineDesc desc;
};

struct PassState {
  bool active = false;
  // False when the pass's attachments were refused: its draws are skipped.
  bool usable = false;
  int width = 0;
  int height = 0;
  int sample_count = 1;
  bool has_color = false;
  // Resolves at the end of the pass: source and destination image of each colour attachment.
  std::array<Image, kMaxColorAttachments> resolve_sources{};
  std::array<Image, kMaxColorAttachments> resolve_targets{};
  std::array<int, kMaxColorAttachments> resolve_levels{};
  std::array<int, kMaxColorAttachments> source_levels{};
};

// The handle pools outlive a device: the next setup takes them over emptied, so ids keep counting across restarts
// and a late release of an id from before a restart never destroys a new object.
struct DevicePools {
  Pool<BufferRecord> buffers;
  Pool<ImageRecord> images;
  Pool<ViewRecord> views;
  Pool<SamplerRecord> samplers;
  Pool<ShaderRecord> shaders;
  Pool<PipelineRecord> pipelines;

  void RemoveAll() {
    buffers.RemoveAll();
    images.RemoveAll();
    views.RemoveAll();
    samplers.RemoveAll();
    shaders.RemoveAll();
    pipelines.RemoveAll();
  }
};

struct DeviceState : DevicePools {
  EnvironmentDefaults environment;
  std::function<void(std::string_view)> log;
  DeviceLimits limits;
  bool has_anisotropy = false;

  GLuint vertex_array = 0;
  GLuint pass_framebuffer = 0;
  GLuint resolve_framebuffer = 0;
  GLuint read_framebuffer = 0;
  // Uniform data is streamed through one ring buffer, each block at an aligned offset.
  GLuint uniform_ring = 0;
  int uniform_ring_size = 0;
  int uniform_ring_offset = 0;
  int uniform_alignment = 256;

  PassState pass;
  DrawStats pass_draws;  // reset when a pass begins
  Pipeline current_pipeline;
  // Draws need bindings applied after the current pipeline, and no uniform data refused since it was applied.
  bool bindings_ready = false;
  bool uniforms_refused = false;
  // Index buffer offset and type of the last bindings, used by indexed draws.
  int index_buffer_offset = 0;
};

// Null without a device.
DeviceState* Device();
// The image behind a valid view of that kind whose image is still valid, else null.
ImageRecord* FindViewImage(DeviceState& device, View view, ViewKind kind);
ViewRecord* FindView(DeviceState& device, View view, ViewKind kind);
void Log(DeviceState& device, std::string_view message);

}  // namespace gfx::detail
