// Pixel and vertex formats and the comparison functions shared by samplers and depth tests.
#pragma once

namespace gfx {

// kDefault in a description stands for the environment's default (see gfx::EnvironmentDefaults).
enum class PixelFormat { kDefault, kNone, kRgba8, kDepth, kDepthStencil };

enum class VertexFormat { kInvalid, kFloat, kFloat2, kFloat3, kFloat4, kUInt };

enum class CompareFunc { kNever, kLess, kEqual, kLessEqual, kGreater, kNotEqual, kGreaterEqual, kAlways };

}  // namespace gfx
