/*
 * Checks the starting camera made from optional bounds and a view's aspect ratio. Direction,
 * target, up vector and field of view are tested for an empty document, and the distance for
 * several boxes and aspects.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "application/camera/DefaultCamera.h"

namespace application::default_camera_test {
namespace {

using Box = cgmath::BBox3<double>;

TEST(DefaultCameraTest, TheEmptyDocumentLooksAtTheOriginFromTheFrontRight) {
  const camera::Camera camera = MakeDefaultCamera(std::nullopt, 1);
  // The distance is 5 / sin(22.5°) * 1.15, about 15.03, and the direction's x share of 0.683 makes
  // 10.26 of it.
  EXPECT_NEAR(camera.Eye().x, 10.2626, 1e-4);
  EXPECT_NEAR(camera.Eye().y, -10.2626, 1e-4);
  EXPECT_NEAR(camera.Eye().z, 3.8889, 1e-4);
  EXPECT_EQ(camera.Target(), (cgmath::Point3<double>{0, 0, 0}));
  EXPECT_EQ(camera.Up(), (cgmath::Vector3<double>{0, 0, 1}));
  EXPECT_TRUE(camera.IsPerspective());
  EXPECT_EQ(camera.FieldOfView(), 45);
}

// The eye keeps its direction; its distance comes from the farthest box corner and the narrower half-angle, the
// horizontal one only for a view taller than wide.
TEST(DefaultCameraTest, MovesBackUntilTheBoundsFit) {
  const double sin_vertical = std::sin(std::numbers::pi / 8);
  // Without a box the radius is 5, and a point box gets at least 0.01. The box away from the
  // origin has its farthest corner at (3, 4, 6), so its radius is √61, about 7.81. An aspect of 0
  // is treated as 0.01, which keeps the distance finite.
  const struct {
    const char* name;
    std::optional<Box> box;
    double aspect;
    double distance;
  } cases[] = {
      {"no box", std::nullopt, 1, 5 / sin_vertical * 1.15},
      {"wide view", std::nullopt, 2, 5 / sin_vertical * 1.15},
      {"tall view", std::nullopt, 0.5, 5 / std::sin(std::atan(0.5 * 0.41421356237309503)) * 1.15},
      {"tiny aspect", std::nullopt, 0, 5 / std::sin(std::atan(0.01 * 0.41421356237309503)) * 1.15},
      {"box away from the origin", Box{{1, 2, 2}, {3, 4, 6}}, 1, std::sqrt(9.0 + 16 + 36) / sin_vertical * 1.15},
      {"point box at the origin", Box{{0, 0, 0}, {0, 0, 0}}, 1, 0.01 / sin_vertical * 1.15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const camera::Camera camera = MakeDefaultCamera(c.box, c.aspect);
    EXPECT_NEAR(cgmath::Length(cgmath::AsVector(camera.Eye())), c.distance, 1e-9 * c.distance);
    EXPECT_NEAR(camera.Eye().z / camera.Eye().x, 0.25881904510252074 / 0.6830127018922194, 1e-12);
    EXPECT_EQ(camera.Eye().y, -camera.Eye().x);
  }
}

}  // namespace
}  // namespace application::default_camera_test
