// A headless device with the background and axes renderer made, and a square target to draw them into.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "GfxTestSupport.h"
#include "gfx/Device.h"
#include "render/SkyAxesRenderer.h"

// Sets up a renderer on the test device and turns a draw callback into bytes that a test can
// check. SetUp readies the base fixture before creating the renderer, and TearDown undoes this in
// reverse order. A derived test passes DrawInPass a callback, which runs inside an open pass, then
// looks up single pixels of the result with Pixel.
class SkyAxesGpuTest : public gfx_test::GfxTest {
 public:
  static constexpr int kTargetSize = 32;

  static std::array<int, 3> Pixel(const std::vector<uint8_t>& pixels, int x, int y_from_top) {
    // Four bytes a pixel, rows from the top: (3, 31) starts at (31 * 32 + 3) * 4 = 3980. Alpha is
    // left out.
    const size_t at = (static_cast<size_t>(y_from_top) * kTargetSize + static_cast<size_t>(x)) * 4;
    return {pixels[at], pixels[at + 1], pixels[at + 2]};
  }

 protected:
  void SetUp() override {
    GfxTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it is checked here
    // before a renderer is created.
    if (HasFatalFailure()) return;
    auto created = renderer_.Create(1);
    ASSERT_TRUE(created.has_value()) << created.error().message;
  }

  void TearDown() override {
    renderer_.Destroy();
    GfxTest::TearDown();
  }

  // Runs `draw` in a pass over a target cleared to black and reads it back, rows from the top.
  std::vector<uint8_t> DrawInPass(const std::function<void()>& draw) const {
    const gfx::Image color =
        gfx::MakeImage({.usage = gfx::ImageUsage::kColorAttachment, .width = kTargetSize, .height = kTargetSize});
    const gfx::Image depth = gfx::MakeImage({.usage = gfx::ImageUsage::kDepthStencilAttachment,
                                             .width = kTargetSize,
                                             .height = kTargetSize,
                                             .format = gfx::PixelFormat::kDepthStencil});
    gfx::PassDesc pass;
    pass.attachments.colors[0] = gfx::MakeView({.kind = gfx::ViewKind::kColorAttachment, .image = color});
    pass.attachments.depth_stencil = gfx::MakeView({.kind = gfx::ViewKind::kDepthStencilAttachment, .image = depth});
    pass.action.colors[0] = {.clear_value = {0, 0, 0, 1}};
    // View depth is reversed, so 0 stands for the far plane.
    pass.action.depth = {.clear_value = 0.0f};
    gfx::BeginPass(pass);
    draw();
    gfx::EndPass();
    auto pixels = gfx::ReadPixels(color);
    EXPECT_TRUE(pixels.has_value()) << pixels.error();
    gfx::Destroy(pass.attachments.colors[0]);
    gfx::Destroy(pass.attachments.depth_stencil);
    gfx::Destroy(color);
    gfx::Destroy(depth);
    // A failed read is already recorded above; 4096 zero bytes keep Pixel's indexing in range.
    return pixels.value_or(std::vector<uint8_t>(static_cast<size_t>(kTargetSize * kTargetSize * 4)));
  }

  render::SkyAxesRenderer renderer_;
};
