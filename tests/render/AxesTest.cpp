// The screen ends of the reference half-axes, and the axes drawn on a headless device: solid positive halves in
// their colours, negative halves dashed 2 pixels on and 3 off from the origin.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "SkyAxesTestTarget.h"
#include "render/AxesEndpoints.h"
#include "render/SkyAxesRenderer.h"

namespace {

using render::AxesEndpoints;
using Frame = cgmath::Affine3<double>;

// Looks along +x from the world origin with z up: screen x is -y, screen y is z, w is the distance along x.
constexpr render::Matrix4 kLookAlongX{0, 0, 0, 1, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};

render::ViewConstants AxesTestView(const render::Matrix4& view_projection) {
  render::ViewConstants view;
  view.view_projection = view_projection;
  return view;
}

struct AxesEndsCase {
  std::string name;
  render::Matrix4 view_projection;
  Frame frame;
  // The end of each half: +x, -x, +y, -y, +z, -z.
  std::array<std::array<float, 2>, 6> ends;
  std::array<float, 2> origin;
};

TEST(AxesEndpointsTest, HalvesEndAtTheirVanishingPointOrTheBorder) {
  const std::vector<AxesEndsCase> cases = {
      // The origin projects to (-0.2, 0.2). +x vanishes at the centre, ahead of the origin; -x vanishes there too
      // but behind it, so runs to the corner; y and z lie in the image plane and run to the border both ways.
      {"perspective along x",
       kLookAlongX,
       Frame::Translation({5, 1, 1}),
       {{{0, 0}, {-1, 1}, {-1, 0.2f}, {1, 0.2f}, {-0.2f, 1}, {-0.2f, -1}}},
       {-0.2f, 0.2f}},
      // The frame's linear part turns its x into screen up; z looks at the eye and stays at the origin.
      {"turned frame",
       render::kIdentityMatrix,
       Frame({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {0.5, 0, 0}),
       {{{0.5f, 1}, {0.5f, -1}, {-1, 0}, {1, 0}, {0.5f, 0}, {0.5f, 0}}},
       {0.5f, 0}},
  };
  for (const AxesEndsCase& c : cases) {
    SCOPED_TRACE(c.name);
    const AxesEndpoints endpoints = render::ComputeAxesEndpoints(AxesTestView(c.view_projection), c.frame);
    for (size_t k = 0; k < 6; ++k) {
      SCOPED_TRACE(k);
      EXPECT_FLOAT_EQ(endpoints[2 * k][0], c.origin[0]);
      EXPECT_FLOAT_EQ(endpoints[2 * k][1], c.origin[1]);
      EXPECT_NEAR(endpoints[2 * k + 1][0], c.ends[k][0], 1e-6);
      EXPECT_NEAR(endpoints[2 * k + 1][1], c.ends[k][1], 1e-6);
    }
  }
}

TEST(AxesEndpointsTest, OriginScreenCountsPixelsFromTheBottomLeft) {
  AxesEndpoints endpoints{};
  endpoints[0] = {-0.5f, 0.5f};
  const render::AxesVsParams params = render::MakeAxesVsParams(endpoints, {200, 100});
  EXPECT_FLOAT_EQ(params.origin_screen[0], 50.0f);
  EXPECT_FLOAT_EQ(params.origin_screen[1], 75.0f);
  EXPECT_EQ(params.ndc_positions[0], (std::array<float, 4>{-0.5f, 0.5f, 1, 1}));
}

class AxesGpuTest : public SkyAxesGpuTest {
 protected:
  // The axes of `frame` under the identity view projection.
  std::vector<uint8_t> DrawAxes(const Frame& frame) const {
    return DrawInPass([&] {
      renderer_.DrawAxes(AxesTestView(render::kIdentityMatrix), {kTargetSize, kTargetSize}, frame);
    });
  }
};

// The origin sits on the centre of pixel (16, 15 from the top): x on that row, y on that column.
const Frame kCentredFrame = Frame::Translation({1.0 / 32, 1.0 / 32, 0});

TEST_F(AxesGpuTest, PositiveHalvesShowSolidInTheirColours) {
  const std::vector<uint8_t> pixels = DrawAxes(kCentredFrame);
  for (int x = 18; x < kTargetSize - 1; ++x) {
    EXPECT_EQ(Pixel(pixels, x, 15), (std::array<int, 3>{211, 47, 47})) << x;
  }
  for (int y = 1; y < 14; ++y) EXPECT_EQ(Pixel(pixels, 16, y), (std::array<int, 3>{46, 173, 74})) << y;
  EXPECT_EQ(Pixel(pixels, 5, 5), (std::array<int, 3>{0, 0, 0}));
}

TEST_F(AxesGpuTest, NegativeHalvesShowTwoPixelsOnThreeOffFromTheOrigin) {
  const std::vector<uint8_t> pixels = DrawAxes(kCentredFrame);
  // Pixels 15 down to 1 left of the origin (distances 1 to 15), then 1 to 15 below it.
  std::string left;
  std::string below;
  for (int distance = 1; distance < 16; ++distance) {
    left += Pixel(pixels, 16 - distance, 15)[0] == 211 ? 'x' : '.';
    below += Pixel(pixels, 16, 15 + distance)[1] == 173 ? 'y' : '.';
  }
  EXPECT_EQ(left, "x...xx...xx...x");
  EXPECT_EQ(below, "y...yy...yy...y");
}

}  // namespace
