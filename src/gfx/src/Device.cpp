// Setting the device up over the current GL context and shutting it down.
#include <fmt/format.h>

#include <cstdio>
#include <cstring>
#include <utility>

#include "detail/DeviceState.h"

namespace gfx {
namespace {

// Lives in a function-local static, so it is built on first use. An empty pointer is the one sign
// that no device is set up, and everything that asks Device() relies on it.
std::unique_ptr<detail::DeviceState>& DeviceInstance() {
  static std::unique_ptr<detail::DeviceState> instance;
  return instance;
}

// The pools of the last device that was shut down, handed to the next one.
detail::DevicePools& RetiredPools() {
  static detail::DevicePools pools;
  return pools;
}

// Walks the indexed list because a core profile has no single extension string to search. The
// comparison covers the whole name, so asking for a mere prefix of an extension finds nothing.
bool HasGlExtension(std::string_view name) {
  GLint count = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &count);
  for (GLint i = 0; i < count; ++i) {
    const auto* extension = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
    if (extension != nullptr && name == extension) return true;
  }
  return false;
}

// In bytes: 4 << 20 is 4194304, or 4 MiB.
constexpr int kUniformRingSize = 4 << 20;

}  // namespace

namespace detail {

DeviceState* Device() {
  return DeviceInstance().get();
}

// Falls back to standard error when the description gave no log function. A string_view need not
// end in a null, so the precision in %.*s bounds the read.
void Log(DeviceState& device, std::string_view message) {
  if (device.log) {
    device.log(message);
  } else {
    std::fprintf(stderr, "gfx: %.*s\n", static_cast<int>(message.size()), message.data());
  }
}

}  // namespace detail

// Needs a current OpenGL context on the calling thread. Each refusal comes before the device is
// built, so after an error no device exists and Setup can be called again.
std::expected<void, std::string> Setup(const DeviceDesc& desc) {
  if (DeviceInstance()) return std::unexpected("the graphics device is already set up");
  if (glGetString(GL_VERSION) == nullptr) return std::unexpected("no OpenGL context is current");
  GLint major = 0;
  GLint minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  // Folds the version into one number for comparing: 4.1 becomes 41 and 4.5 becomes 45.
  int version = major * 10 + minor;
  if (version < 41)
    return std::unexpected(fmt::format("OpenGL 4.1 core is required; the context has {}.{}", major, minor));
  // Reversed depth needs clip-space depth from 0 to 1.
  if (version < 45 && !HasGlExtension("GL_ARB_clip_control")) {
    return std::unexpected(fmt::format(
        "reversed depth needs OpenGL 4.5 or the ARB_clip_control extension; the context has {}.{} without it", major,
        minor));
  }
  glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);

  auto device = std::make_unique<detail::DeviceState>();
  // Only the pool part is taken over from the last device; the other fields keep their fresh
  // defaults.
  static_cast<detail::DevicePools&>(*device) = std::move(RetiredPools());
  // MakeImage reads these formats when a description asks for the default one.
  device->environment = desc.environment;
  device->log = desc.log;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &device->limits.max_image_size_2d);
  // Anisotropic filtering is core from OpenGL 4.6; older contexts offer it through either
  // extension.
  device->has_anisotropy = version >= 46 || HasGlExtension("GL_ARB_texture_filter_anisotropic") ||
                           HasGlExtension("GL_EXT_texture_filter_anisotropic");
  glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &device->uniform_alignment);

  // A core profile refuses vertex attribute calls and draws without a bound vertex array. This one
  // serves all pipelines, so attribute state carries over from one set of bindings to the next.
  glGenVertexArrays(1, &device->vertex_array);
  glBindVertexArray(device->vertex_array);
  glGenFramebuffers(1, &device->pass_framebuffer);
  glGenFramebuffers(1, &device->resolve_framebuffer);
  glGenFramebuffers(1, &device->read_framebuffer);
  glGenBuffers(1, &device->uniform_ring);
  glBindBuffer(GL_UNIFORM_BUFFER, device->uniform_ring);
  // Reserves storage without contents; ApplyUniforms fills it piece by piece.
  glBufferData(GL_UNIFORM_BUFFER, kUniformRingSize, nullptr, GL_STREAM_DRAW);
  device->uniform_ring_size = kUniformRingSize;
  glEnable(GL_MULTISAMPLE);
  // Stored last, so Device() returns null until every field and GL object is in place.
  DeviceInstance() = std::move(device);
  return {};
}

// Does nothing without a device. The GL names live in the records, so the objects are deleted
// before RemoveAll empties the pools, and the context must still be current.
void Shutdown() {
  std::unique_ptr<detail::DeviceState>& device = DeviceInstance();
  if (!device) return;
  device->shaders.ForEachAlive([](detail::ShaderRecord& shader) { glDeleteProgram(shader.program); });
  device->images.ForEachAlive([](detail::ImageRecord& image) { glDeleteTextures(1, &image.name); });
  device->samplers.ForEachAlive([](detail::SamplerRecord& sampler) { glDeleteSamplers(1, &sampler.name); });
  device->buffers.ForEachAlive([](detail::BufferRecord& buffer) { glDeleteBuffers(1, &buffer.name); });
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  GLuint framebuffers[] = {device->pass_framebuffer, device->resolve_framebuffer, device->read_framebuffer};
  glDeleteFramebuffers(3, framebuffers);
  glBindVertexArray(0);
  glDeleteVertexArrays(1, &device->vertex_array);
  glDeleteBuffers(1, &device->uniform_ring);
  device->RemoveAll();
  // The emptied pools outlive the device and go to the next Setup, which then continues from their
  // state instead of from new pools.
  RetiredPools() = std::move(static_cast<detail::DevicePools&>(*device));
  device.reset();
}

bool IsValid() {
  return detail::Device() != nullptr;
}

// Without a device the caller gets default limits, not an error.
DeviceLimits QueryLimits() {
  detail::DeviceState* device = detail::Device();
  return device != nullptr ? device->limits : DeviceLimits{};
}

EnvironmentDefaults QueryEnvironmentDefaults() {
  detail::DeviceState* device = detail::Device();
  return device != nullptr ? device->environment : EnvironmentDefaults{};
}

}  // namespace gfx
