// Passes and their actions, and the resources bound for a draw.
#pragma once

#include <array>
#include <string>

#include "gfx/Handles.h"
#include "gfx/Limits.h"

namespace gfx {

enum class LoadAction { kClear, kLoad, kDontCare };
enum class StoreAction { kStore, kDontCare };

struct ColorAttachmentAction {
  LoadAction load = LoadAction::kClear;
  StoreAction store = StoreAction::kStore;
  std::array<float, 4> clear_value{0.0f, 0.0f, 0.0f, 1.0f};
};

struct DepthAttachmentAction {
  LoadAction load = LoadAction::kClear;
  StoreAction store = StoreAction::kDontCare;
  float clear_value = 1.0f;
};

struct StencilAttachmentAction {
  LoadAction load = LoadAction::kClear;
  StoreAction store = StoreAction::kDontCare;
  int clear_value = 0;
};

struct PassAction {
  std::array<ColorAttachmentAction, kMaxColorAttachments> colors{};
  DepthAttachmentAction depth;
  StencilAttachmentAction stencil;
};

// Offscreen attachments are views. A multisampled colour attachment with a resolve view is resolved into it when
// the pass ends.
struct Attachments {
  std::array<View, kMaxColorAttachments> colors{};
  std::array<View, kMaxColorAttachments> resolves{};
  View depth_stencil;
};

// The framebuffer of the current context's window (or none, headless), used when a pass has no attachments.
struct Swapchain {
  int width = 0;
  int height = 0;
  int sample_count = 1;
  // The GL framebuffer standing in for the window's; 0 is the window's own (a headless run draws into one of its
  // own).
  unsigned gl_framebuffer = 0;
};

struct PassDesc {
  PassAction action;
  Attachments attachments;
  Swapchain swapchain;
  std::string label;
};

struct Bindings {
  std::array<Buffer, kMaxVertexBuffers> vertex_buffers{};
  std::array<int, kMaxVertexBuffers> vertex_buffer_offsets{};
  Buffer index_buffer;
  int index_buffer_offset = 0;
  std::array<View, kMaxTextureSlots> textures{};
  std::array<Sampler, kMaxSamplerSlots> samplers{};
};

}  // namespace gfx
