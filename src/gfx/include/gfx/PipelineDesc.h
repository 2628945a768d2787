// Description of a pipeline: shader, vertex layout and the fixed-function states.
#pragma once

#include <array>
#include <string>

#include "gfx/Formats.h"
#include "gfx/Handles.h"
#include "gfx/Limits.h"

namespace gfx {

enum class VertexStep { kPerVertex, kPerInstance };

struct VertexBufferLayout {
  int stride = 0;
  VertexStep step = VertexStep::kPerVertex;
};

// An attribute at the location of its index in VertexLayout::attributes; kInvalid leaves it unused.
struct VertexAttribute {
  int buffer_slot = 0;
  int offset = 0;
  VertexFormat format = VertexFormat::kInvalid;
};

struct VertexLayout {
  std::array<VertexBufferLayout, kMaxVertexBuffers> buffers{};
  std::array<VertexAttribute, kMaxVertexAttributes> attributes{};
};

enum class PrimitiveType { kTriangles, kLines };
enum class IndexType { kNone, kUInt16, kUInt32 };
enum class CullMode { kNone, kFront, kBack };
enum class FaceWinding { kCounterClockwise, kClockwise };

struct DepthState {
  CompareFunc compare = CompareFunc::kAlways;
  bool write_enabled = false;
  // Constant and slope-scaled offset of triangles, added to their depth: positive values move them nearer under
  // reversed depth. The constant counts the depth buffer's smallest resolvable steps.
  float bias = 0.0f;
  float bias_slope_scale = 0.0f;
  PixelFormat format = PixelFormat::kDefault;
};

enum class BlendFactor {
  kZero,
  kOne,
  kSrcColor,
  kOneMinusSrcColor,
  kSrcAlpha,
  kOneMinusSrcAlpha,
  kDstColor,
  kOneMinusDstColor,
  kDstAlpha,
  kOneMinusDstAlpha,
};

// Source and destination are added.
struct BlendState {
  bool enabled = false;
  BlendFactor src_rgb = BlendFactor::kOne;
  BlendFactor dst_rgb = BlendFactor::kZero;
  BlendFactor src_alpha = BlendFactor::kOne;
  BlendFactor dst_alpha = BlendFactor::kZero;
};

// Straight alpha over what is drawn; the target's alpha accumulates coverage.
inline constexpr BlendState kAlphaBlending{.enabled = true,
                                           .src_rgb = BlendFactor::kSrcAlpha,
                                           .dst_rgb = BlendFactor::kOneMinusSrcAlpha,
                                           .src_alpha = BlendFactor::kOne,
                                           .dst_alpha = BlendFactor::kOneMinusSrcAlpha};

enum ColorMask : unsigned { kColorMaskR = 1, kColorMaskG = 2, kColorMaskB = 4, kColorMaskA = 8, kColorMaskRgba = 15 };

struct ColorTargetState {
  PixelFormat format = PixelFormat::kDefault;
  unsigned write_mask = kColorMaskRgba;
  BlendState blend;
};

struct PipelineDesc {
  Shader shader;
  VertexLayout layout;
  PrimitiveType primitive = PrimitiveType::kTriangles;
  IndexType index_type = IndexType::kNone;
  CullMode cull_mode = CullMode::kNone;
  FaceWinding face_winding = FaceWinding::kCounterClockwise;
  DepthState depth;
  // 0 makes a depth-only pipeline.
  int color_count = 1;
  ColorTargetState color;
  // 0: the environment's default.
  int sample_count = 0;
  std::string label;
};

}  // namespace gfx
