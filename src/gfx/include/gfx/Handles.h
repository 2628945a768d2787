// Handles of graphics-device objects: 32-bit ids, 0 for none, and the state a handle is in.
#pragma once

#include <cstdint>

namespace gfx {

struct Buffer {
  uint32_t id = 0;
};
struct Image {
  uint32_t id = 0;
};
struct View {
  uint32_t id = 0;
};
struct Sampler {
  uint32_t id = 0;
};
struct Shader {
  uint32_t id = 0;
};
struct Pipeline {
  uint32_t id = 0;
};

// kValid: usable. kFailed: created, but the device refused it (destroy it like a valid one).
// kInvalid: 0, destroyed, or made by a device that is gone.
enum class ResourceState { kValid, kFailed, kInvalid };

}  // namespace gfx
