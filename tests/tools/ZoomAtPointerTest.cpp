/*
 * Checks that zooming scales the distance from eye to target while the point under the pointer
 * keeps its pixel. The tests change the camera through the view, call ZoomAtPointer with a context
 * built on that same view, and read the camera back from it. Input with nothing to zoom succeeds
 * unconsumed, a camera without a pick ray is an error, and both leave the camera as it was.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "NavigationFixture.h"
#include "tools/ZoomAtPointer.h"

namespace tools {
namespace {

using test::NavigationView;
using test::P3;

class ZoomAtPointerTest : public ::testing::Test {
 protected:
  NavigationView view{camera::Camera::MakeCamera({4, -6, 3}, {1, 1, 0}, {0, 0, 1}, true, 45)};
  // Built from `view`, so it has to be declared after it: members are initialised in declaration
  // order.
  ToolContext context{view, std::nullopt};

  double EyeDistance() const { return cgmath::Distance(view.GetCamera().Eye(), view.GetCamera().Target()); }
  // The point at the target's depth that the pointer shows.
  P3 PointAtTargetDepth(cgmath::Point2<float> pointer) const {
    const auto ray = view.PickRay(pointer);
    EXPECT_TRUE(ray.has_value());
    const cgmath::Vector3<double> sight = view.GetCamera().Target() - view.GetCamera().Eye();
    const cgmath::Vector3<double> axis = sight / cgmath::Length(sight);
    // The ray runs at an angle to the line of sight, so the depth is divided by the ray's advance
    // along that line: at depth 8 and an advance of 0.5 per unit, the point lies 16 units along.
    return ray->origin + ray->direction * (cgmath::Length(sight) / cgmath::Dot(ray->direction, axis));
  }
};

TEST_F(ZoomAtPointerTest, AWheelStepScalesTheDistanceAboutThePointUnderThePointer) {
  struct Case {
    float amount;
    double scale;
  };
  // Steps multiply: amount 3 leaves (5/6)^3, about 0.58 of the distance, and -1 exactly undoes 1.
  for (const Case c : {Case{1, 5.0 / 6.0}, Case{-1, 6.0 / 5.0}, Case{3, std::pow(5.0 / 6.0, 3)}}) {
    SCOPED_TRACE(c.amount);
    // The previous case moved the camera, so each one starts again from the same view. The anchor
    // and the distance must be taken before the zoom.
    view.GetCamera() = camera::Camera::MakeCamera({4, -6, 3}, {1, 1, 0}, {0, 0, 1}, true, 45);
    const cgmath::Point2<float> pointer{150, 30};
    const P3 anchor = PointAtTargetDepth(pointer);
    const double distance = EyeDistance();
    const auto result = ZoomAtPointer(context, pointer, c.amount);
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->consumed);
    EXPECT_NEAR(EyeDistance(), distance * c.scale, 1e-9);
    const auto shown = view.ProjectPoint(anchor);
    ASSERT_TRUE(shown);
    EXPECT_NEAR(shown->x, pointer.x, 1e-3);
    EXPECT_NEAR(shown->y, pointer.y, 1e-3);
  }
}

TEST_F(ZoomAtPointerTest, NothingToZoomIsNotConsumed) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const camera::Camera before = view.GetCamera();
  for (const auto& [pointer, amount] :
       {std::pair{cgmath::Point2<float>{10, 10}, 0.0f}, std::pair{cgmath::Point2<float>{10, 10}, nan},
        std::pair{cgmath::Point2<float>{nan, 10}, 1.0f}}) {
    const auto result = ZoomAtPointer(context, pointer, amount);
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->consumed);
  }
  EXPECT_EQ(view.GetCamera(), before);
}

TEST_F(ZoomAtPointerTest, ACameraWithoutPickRayIsAViewportError) {
  // With the eye on the target there is no direction of sight.
  const camera::Camera on_target = camera::Camera::MakeCamera({1, 1, 1}, {1, 1, 1}, {0, 0, 1}, true, 45);
  view.GetCamera() = on_target;
  const auto result = ZoomAtPointer(context, {10, 10}, 1);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().code, ToolError::kViewport);
  EXPECT_FALSE(result.error().message.empty());
  EXPECT_EQ(view.GetCamera(), on_target);
}

}  // namespace
}  // namespace tools
