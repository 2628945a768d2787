// A headless device for graphics tests, and the small shaders and targets they draw with.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "gfx/Device.h"
#include "gfx/HeadlessContext.h"

namespace gfx_test {

// Width and height of the targets most tests draw into.
inline constexpr int kTargetSize = 32;

// Sets the device up over its own headless context and shuts it down after the test; the device log is kept.
class GfxTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::vector<std::string> log_;

 private:
  std::optional<gfx::HeadlessContext> context_;
};

template <typename T>
std::span<const std::byte> Bytes(const std::vector<T>& values) {
  return std::as_bytes(std::span(values));
}

template <typename T>
std::span<const std::byte> Bytes(const T& value) {
  return std::as_bytes(std::span(&value, 1));
}

// A colour image with its attachment view, optionally multisampled and resolved into a single-sample image.
struct ColorTarget {
  int width = 0;
  int height = 0;
  gfx::Image image;
  gfx::View view;
  gfx::Image resolved;
  gfx::View resolve_view;
  gfx::Image depth;
  gfx::View depth_view;

  // The image read back: the resolved one when multisampled.
  gfx::Image ReadImage() const { return resolved.id != 0 ? resolved : image; }
  gfx::PassDesc Pass(const gfx::PassAction& action) const;
  void Release() const;
};

ColorTarget MakeColorTarget(int width, int height, int sample_count, bool with_depth);

// Draws position (xyz) + colour (rgba) vertices, each instance moved by a per-instance xy offset and every colour
// multiplied by the uniform block "tint" (slot 0).
gfx::ShaderDesc ColoredShaderDesc();
gfx::PipelineDesc ColoredPipelineDesc(gfx::Shader shader, int sample_count);

struct ColoredVertex {
  float x, y, z;
  float r, g, b, a;
};

struct Rgba {
  int r, g, b, a;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};
std::ostream& operator<<(std::ostream& out, const Rgba& color);

struct DrawCall {
  gfx::Bindings bindings;
  int base_element = 0;
  int element_count = 0;
  int instance_count = 1;
};

// Runs the draws with the pipeline and a white "tint" in one pass into the target, then reads back.
std::vector<uint8_t> DrawInPass(const ColorTarget& target, const gfx::PassAction& action, gfx::Pipeline pipeline,
                                const std::vector<DrawCall>& draws);

// Draws the triangles once per instance offset (x, y pairs) with a white tint in one pass, then reads back.
std::vector<uint8_t> DrawColored(const ColorTarget& target, const gfx::PassAction& action, gfx::Pipeline pipeline,
                                 const std::vector<ColoredVertex>& vertices,
                                 const std::vector<float>& instance_offsets = {0.0f, 0.0f});

gfx::PassAction ClearTo(std::array<float, 4> color, float depth = 0.0f);

// Pixel (x, y) counted from the top-left of rows read back with gfx::ReadPixels.
Rgba PixelAt(const std::vector<uint8_t>& pixels, int width, int x, int y);

}  // namespace gfx_test
