// The sun's projection fitted around the scene box: where world points land in the shadow map and its clip space.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "detail/ShadowFit.h"

namespace {

using render::detail::FitShadowLight;
using render::detail::ShadowFit;
using FitBox = cgmath::BBox3<double>;
using FitPoint = cgmath::Point3<double>;
using FitVector = cgmath::Vector3<double>;

std::array<double, 3> FitApply(const render::Matrix4& m, const FitPoint& p) {
  std::array<double, 3> out{};
  for (int r = 0; r < 3; ++r) out[r] = m[r] * p.x + m[4 + r] * p.y + m[8 + r] * p.z + m[12 + r];
  return out;
}

void ExpectFitPoint(const std::array<double, 3>& actual, const std::array<double, 3>& expected) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-6) << "component " << i;
}

TEST(ShadowFitTest, TextureMatrixPutsTheBoxInsideTheMapWithAMargin) {
  // A 2 x 4 x 1 box under a sun straight overhead: the map's u runs along x, v along y, and depth grows downward,
  // each extent widened by 1% of the largest one (0.04) on both sides.
  const FitBox box{{0, 0, 0}, {2, 4, 1}};
  const double margin = 0.04;
  const double ex = 2 + 2 * margin, ey = 4 + 2 * margin, ez = 1 + 2 * margin;
  struct Case {
    std::string name;
    FitPoint point;
    std::array<double, 3> uvw;
  };
  const std::vector<Case> cases{
      {"top centre, nearest the sun", {1, 2, 1}, {0.5, 0.5, margin / ez}},
      {"bottom centre", {1, 2, 0}, {0.5, 0.5, (1 + margin) / ez}},
      {"low corner", {0, 0, 0}, {margin / ex, margin / ey, (1 + margin) / ez}},
      {"high corner", {2, 4, 1}, {(2 + margin) / ex, (4 + margin) / ey, margin / ez}},
  };
  const ShadowFit fit = FitShadowLight(box, {0, 0, 1}, false, true, 1024);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectFitPoint(FitApply(fit.texture_matrix, c.point), c.uvw);
  }
  EXPECT_DOUBLE_EQ(fit.texel_world_size, ey / 1024);
}

TEST(ShadowFitTest, OnlyAFlippingDeviceMirrorsV) {
  const FitBox box{{0, 0, 0}, {2, 4, 1}};
  const FitPoint corner{0, 0, 0};
  const double v = 0.04 / 4.08;
  const ShadowFit plain = FitShadowLight(box, {0, 0, 1}, false, true, 1024);
  const ShadowFit flipped = FitShadowLight(box, {0, 0, 1}, true, true, 1024);
  EXPECT_NEAR(FitApply(plain.texture_matrix, corner)[1], v, 1e-7);
  EXPECT_NEAR(FitApply(flipped.texture_matrix, corner)[1], 1 - v, 1e-7);
  // u and depth, and the clip matrix, do not depend on the flip.
  EXPECT_EQ(FitApply(plain.texture_matrix, corner)[0], FitApply(flipped.texture_matrix, corner)[0]);
  EXPECT_EQ(FitApply(plain.texture_matrix, corner)[2], FitApply(flipped.texture_matrix, corner)[2]);
  EXPECT_EQ(plain.light_clip, flipped.light_clip);
}

TEST(ShadowFitTest, ClipMatrixFollowsTheDepthConvention) {
  const FitBox box{{0, 0, 0}, {2, 4, 1}};
  const double near_depth = 0.04 / 1.08;
  const ShadowFit zero_to_one = FitShadowLight(box, {0, 0, 1}, false, true, 1024);
  const ShadowFit minus_one_to_one = FitShadowLight(box, {0, 0, 1}, false, false, 1024);
  ExpectFitPoint(FitApply(zero_to_one.light_clip, {1, 2, 1}), {0, 0, near_depth});
  ExpectFitPoint(FitApply(minus_one_to_one.light_clip, {1, 2, 1}), {0, 0, 2 * near_depth - 1});
  ExpectFitPoint(FitApply(zero_to_one.light_clip, {0, 0, 0}),
                 {-1 + 2 * 0.04 / 2.08, -1 + 2 * 0.04 / 4.08, 1 - near_depth});
  // The texture matrix keeps depth from 0 to 1 in both conventions.
  EXPECT_EQ(zero_to_one.texture_matrix, minus_one_to_one.texture_matrix);
}

TEST(ShadowFitTest, SlantedSunCentresTheBoxAndPutsTheNearestCornerFirst) {
  // Sun along (1, 0, 1): the corner (1, y, 1) is nearest to it. The projected extents are 1 along y and sqrt 2
  // across and along the light, so the margin is 0.01 sqrt 2. The sun's length does not matter.
  const FitBox box{{0, 0, 0}, {1, 1, 1}};
  for (const FitVector sun : {FitVector{1, 0, 1}, FitVector{3, 0, 3}}) {
    const ShadowFit fit = FitShadowLight(box, sun, false, true, 512);
    ExpectFitPoint(FitApply(fit.texture_matrix, {0.5, 0.5, 0.5}), {0.5, 0.5, 0.5});
    EXPECT_NEAR(FitApply(fit.texture_matrix, {1, 0.5, 1})[2], 0.01 / 1.02, 1e-7);
    EXPECT_NEAR(FitApply(fit.texture_matrix, {0, 0.5, 0})[2], 1.01 / 1.02, 1e-7);
    EXPECT_NEAR(fit.texel_world_size, 1.02 * std::sqrt(2.0) / 512, 1e-12);
  }
}

TEST(ShadowFitTest, SunAlongTheVerticalAndASinglePointStayWellDefined) {
  struct Case {
    std::string name;
    FitBox box;
    FitVector sun;
    double texel;
  };
  const std::vector<Case> cases{
      {"sun exactly overhead", {{-1, -1, 0}, {1, 1, 1}}, {0, 0, 1}, 2.04 / 256},
      {"sun exactly below", {{-1, -1, 0}, {1, 1, 1}}, {0, 0, -1}, 2.04 / 256},
      {"sun nearly overhead", {{-1, -1, 0}, {1, 1, 1}}, {0.1, 0, 1}, -1},
      // Every extent is zero: the margin falls back to 0.01 x 0.001.
      {"a single point", {{1, 2, 3}, {1, 2, 3}}, {0, 0, 1}, 2e-5 / 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ShadowFit fit = FitShadowLight(c.box, c.sun, false, true, 256);
    for (float value : fit.light_clip) EXPECT_TRUE(std::isfinite(value));
    for (float value : fit.texture_matrix) EXPECT_TRUE(std::isfinite(value));
    const FitPoint centre{(c.box.min.x + c.box.max.x) / 2, (c.box.min.y + c.box.max.y) / 2,
                          (c.box.min.z + c.box.max.z) / 2};
    ExpectFitPoint(FitApply(fit.texture_matrix, centre), {0.5, 0.5, 0.5});
    if (c.texel > 0) {
      EXPECT_NEAR(fit.texel_world_size, c.texel, 1e-15);
    }
  }
}

}  // namespace
