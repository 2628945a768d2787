// The graphics device: set up over the GL context current on this thread, its objects, passes and draws.
// Everything runs on the thread that set the device up. Destroy calls accept 0, stale ids and ids of a device
// that is gone, so releasing is always safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/Formats.h"
#include "gfx/Handles.h"
#include "gfx/Limits.h"
#include "gfx/Pass.h"
#include "gfx/PipelineDesc.h"
#include "gfx/ResourceDescs.h"
#include "gfx/ShaderDesc.h"

namespace gfx {

// What descriptions that say kDefault (formats) or 0 (sample count) get.
struct EnvironmentDefaults {
  PixelFormat color_format = PixelFormat::kRgba8;
  PixelFormat depth_format = PixelFormat::kDepthStencil;
  int sample_count = 1;
};

struct DeviceDesc {
  EnvironmentDefaults environment;
  // Receives shader compile and link logs and refused operations; null writes them to standard error.
  std::function<void(std::string_view)> log;
};

// Needs a current OpenGL 4.1 core context with clip control (core from 4.5, else ARB_clip_control): depth runs
// from 0 to 1 in clip space so that reversed depth keeps its precision.
[[nodiscard]] std::expected<void, std::string> Setup(const DeviceDesc& desc);
// Destroys every object still alive. Does nothing without a device.
void Shutdown();
[[nodiscard]] bool IsValid();
[[nodiscard]] DeviceLimits QueryLimits();
[[nodiscard]] EnvironmentDefaults QueryEnvironmentDefaults();

// Creation gives id 0 without a device; otherwise an id whose state says whether the device accepted it.
[[nodiscard]] Buffer MakeBuffer(const BufferDesc& desc);
[[nodiscard]] Image MakeImage(const ImageDesc& desc);
[[nodiscard]] View MakeView(const ViewDesc& desc);
[[nodiscard]] Sampler MakeSampler(const SamplerDesc& desc);
[[nodiscard]] Shader MakeShader(const ShaderDesc& desc);
[[nodiscard]] Pipeline MakePipeline(const PipelineDesc& desc);

[[nodiscard]] ResourceState QueryState(Buffer buffer);
[[nodiscard]] ResourceState QueryState(Image image);
[[nodiscard]] ResourceState QueryState(View view);
[[nodiscard]] ResourceState QueryState(Sampler sampler);
[[nodiscard]] ResourceState QueryState(Shader shader);
[[nodiscard]] ResourceState QueryState(Pipeline pipeline);
// True while the object can be used: this device made it and accepted it.
[[nodiscard]] bool IsUsable(auto handle) {
  return QueryState(handle) == ResourceState::kValid;
}

// The description a live pipeline was made with, defaults resolved (sample count, formats); none for a dead id.
[[nodiscard]] std::optional<PipelineDesc> QueryDesc(Pipeline pipeline);

void Destroy(Buffer buffer);
void Destroy(Image image);
void Destroy(View view);
void Destroy(Sampler sampler);
void Destroy(Shader shader);
void Destroy(Pipeline pipeline);

// Draw calls are valid between BeginPass and EndPass. A refused call is logged and draws are skipped: after refused
// bindings until bindings are applied again, after refused uniform data until the next ApplyPipeline.
void BeginPass(const PassDesc& desc);
void ApplyPipeline(Pipeline pipeline);
void ApplyBindings(const Bindings& bindings);
// The data must be exactly the size the current pipeline's shader declares for the block.
void ApplyUniforms(int slot, std::span<const std::byte> data);
void Draw(int base_element, int element_count, int instance_count);
// Hands the draws issued so far to the driver without waiting for them, so that it can work on them while more are
// issued. The pass goes on as before.
void Flush();
void EndPass();

// The draws issued in the current pass, or in the last one once it ended; zero without a device.
struct DrawStats {
  uint64_t draw_calls = 0;
  uint64_t instances = 0;
  friend bool operator==(const DrawStats&, const DrawStats&) = default;
};
[[nodiscard]] DrawStats QueryDrawStats();

// Level 0 of a single-sample RGBA8 image as width x height x 4 bytes, rows from the top. Outside passes only.
[[nodiscard]] std::expected<std::vector<uint8_t>, std::string> ReadPixels(Image image);

}  // namespace gfx
