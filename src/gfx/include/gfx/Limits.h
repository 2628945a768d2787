// Slot counts of the graphics layer and the device limits it reports.
#pragma once

namespace gfx {

inline constexpr int kMaxVertexBuffers = 4;
inline constexpr int kMaxVertexAttributes = 16;
inline constexpr int kMaxTextureSlots = 8;
inline constexpr int kMaxSamplerSlots = 4;
inline constexpr int kMaxUniformBlocks = 4;
inline constexpr int kMaxColorAttachments = 4;

struct DeviceLimits {
  int max_image_size_2d = 0;
};

}  // namespace gfx
