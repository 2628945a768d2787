// The background pass on a headless device: Plain fills the backdrop colour, Studio shades it from bottom to top,
// Sky shows sky above and ground below the camera's true horizon; and the renderer's objects without a device.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "SkyAxesTestTarget.h"
#include "render/SkyAxesRenderer.h"

namespace {

using Rgb = std::array<int, 3>;

constexpr Rgb kGround{191, 191, 198};
constexpr Rgb kZenith{0, 154, 217};

class SkyGpuTest : public SkyAxesGpuTest {
 protected:
  std::vector<uint8_t> DrawSky(const render::ViewConstants& view, const drawing::Environment& environment) const {
    return DrawInPass([&] { renderer_.DrawSky(view, environment); });
  }
};

render::ViewConstants SkyTestView(const cgmath::Point3<double>& eye, bool perspective = true) {
  drawing::FrameSnapshot frame;
  frame.camera = camera::Camera::MakeCamera(eye, {0, 0, 0}, {0, 0, 1}, perspective, 60);
  frame.size = {SkyAxesGpuTest::kTargetSize, SkyAxesGpuTest::kTargetSize};
  frame.framebuffer_size = frame.size;
  return render::ComputeViewConstants(std::nullopt, frame, render::ClipDepthZeroToOne());
}

bool SkyTestNear(const Rgb& actual, const Rgb& expected) {
  for (size_t i = 0; i < 3; ++i) {
    if (std::abs(actual[i] - expected[i]) > 1) return false;
  }
  return true;
}

// Every pixel of the target that fails `accept`, as "(x, y)" texts.
template <typename Accept>
std::string SkyTestRejected(const std::vector<uint8_t>& pixels, Accept accept) {
  std::string rejected;
  for (int y = 0; y < SkyAxesGpuTest::kTargetSize; ++y) {
    for (int x = 0; x < SkyAxesGpuTest::kTargetSize; ++x) {
      if (!accept(SkyAxesGpuTest::Pixel(pixels, x, y))) {
        rejected += "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
      }
    }
  }
  return rejected;
}

TEST_F(SkyGpuTest, PlainAndUnknownKindsFillTheBackdropColour) {
  for (int32_t kind : {2, 3}) {
    SCOPED_TRACE(kind);
    const std::vector<uint8_t> pixels = DrawSky(SkyTestView({0, -10, 0}), {.kind = kind, .backdrop = {255, 0, 0}});
    EXPECT_EQ(SkyTestRejected(pixels, [](const Rgb& rgb) { return rgb == Rgb{255, 0, 0}; }), "");
  }
}

TEST_F(SkyGpuTest, StudioShadesTheBackdropDarkerBelowAndBrighterAbove) {
  struct StudioCase {
    uint8_t channel;
    double top, middle, bottom;  // the centre column's top, middle and bottom pixels
  };
  // 9% either way of the backdrop at the edges, clamped at full intensity, with a touch of vignette.
  for (const StudioCase& c : {StudioCase{100, 108.5, 99.2, 90.6}, StudioCase{255, 255, 252.8, 231.0}}) {
    SCOPED_TRACE(static_cast<int>(c.channel));
    const std::vector<uint8_t> pixels =
        DrawSky(SkyTestView({0, -10, 0}), {.kind = 0, .backdrop = {c.channel, c.channel, 0}});
    const int last = kTargetSize - 1;
    EXPECT_NEAR(Pixel(pixels, 16, 0)[0], c.top, 1.5);
    EXPECT_NEAR(Pixel(pixels, 16, 16)[1], c.middle, 1.5);
    EXPECT_NEAR(Pixel(pixels, 16, last)[0], c.bottom, 1.5);
    EXPECT_EQ(Pixel(pixels, 16, last)[2], 0);
  }
}

TEST_F(SkyGpuTest, SkyLiesAboveTheHorizonAndGroundBelow) {
  const drawing::Environment sky{.kind = 1, .backdrop = {255, 0, 0}};

  const std::vector<uint8_t> level = DrawSky(SkyTestView({0, -10, 0}), sky);
  EXPECT_TRUE(SkyTestNear(Pixel(level, 16, 0), kZenith));
  // Row 12 looks 7.2 degrees up (60 degree field): 23% of the way from the horizon colour to the zenith.
  EXPECT_TRUE(SkyTestNear(Pixel(level, 16, 12), {147, 212, 238}));
  EXPECT_TRUE(SkyTestNear(Pixel(level, 16, 17), kGround));
  EXPECT_TRUE(SkyTestNear(Pixel(level, 3, kTargetSize - 1), kGround));

  // Nearly straight down or up, every viewing ray points below or above the horizon.
  const std::vector<uint8_t> down = DrawSky(SkyTestView({0, -1, 10}), sky);
  EXPECT_EQ(SkyTestRejected(down, [](const Rgb& rgb) { return SkyTestNear(rgb, kGround); }), "");
  const std::vector<uint8_t> up = DrawSky(SkyTestView({0, -1, -10}), sky);
  EXPECT_EQ(SkyTestRejected(up, [](const Rgb& rgb) { return SkyTestNear(rgb, kZenith); }), "");

  // A parallel camera's rays all point the same way: one colour, tilted a little down here, so ground.
  const std::vector<uint8_t> parallel = DrawSky(SkyTestView({0, -10, 1}, false), sky);
  EXPECT_EQ(SkyTestRejected(parallel, [](const Rgb& rgb) { return SkyTestNear(rgb, kGround); }), "");
}

TEST(SkyAxesRendererTest, WithoutADeviceCreationFailsAtItsFirstObject) {
  render::SkyAxesRenderer renderer;
  const auto created = renderer.Create(1);
  ASSERT_FALSE(created.has_value());
  EXPECT_EQ(created.error(), (drawing::SceneError{.code = 2, .message = "failed to create the sky background buffer"}));
  renderer.Destroy();
}

}  // namespace
