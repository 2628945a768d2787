/*
 * Checks how ComputeFramingCamera turns a request into a camera: it refuses bad padding or a
 * missing box, picks the request's box or the fallback, applies the requested view and projection,
 * and fits the box into the visible rect less the padding. Results are judged by projecting the
 * box back to the screen, by comparing with FitBoxInViewport, or by the camera's own values.
 */
#include <gtest/gtest.h>

#include <limits>

#include "ScreenFootprint.h"
#include "application/camera/CameraFraming.h"

namespace application::camera_framing_test {
namespace {

using camera::Camera;
using test::FootprintOf;
using test::ScreenFootprint;
using Box = cgmath::BBox3<double>;

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
// Its centre is (0, 1, 1), the point that later tests expect as the camera's target.
const Box kBox{{-2, -1, 0}, {2, 3, 2}};
const cgmath::Size<float> kViewport{800, 600};
const ViewportRect kWhole{0, 0, 800, 600};

// Looks at (1, 1, 1), which is not the centre of kBox, so a successful fit has to move the target.
Camera Current() {
  return Camera::MakeCamera({10, -20, 8}, {1, 1, 1}, {0, 0, 1}, true, 35);
}

void ExpectRejected(const std::expected<Camera, document::DocumentError>& result, const char* message) {
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), (document::DocumentError{document::DocumentError::kRejected, message}));
}

TEST(CameraFramingTest, PaddingMustLieBetweenZeroAndTwoFifths) {
  const struct {
    double padding;
    // Both limits are accepted themselves; NaN lies in no range and is refused.
    bool accepted;
  } cases[] = {{0, true}, {0.4, true}, {0.2, true}, {-0.0001, false}, {0.4000001, false}, {kNan, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.padding);
    const auto result =
        ComputeFramingCamera(Current(), {.box = kBox, .padding = c.padding}, std::nullopt, kViewport, kWhole);
    if (c.accepted) {
      EXPECT_TRUE(result.has_value());
    } else {
      ExpectRejected(result, "The padding is out of range.");
    }
  }
}

// The request's box wins over the fallback; without either, or with one inside out in X, there is nothing to
// frame. A box flat in X still frames.
TEST(CameraFramingTest, FramesTheRequestBoxOrElseTheFallback) {
  const Box flat_in_x{{1, -1, 0}, {1, 1, 1}};
  const Box inside_out{{1, 0, 0}, {0.5, 1, 1}};
  const Box nan_x{{kNan, 0, 0}, {1, 1, 1}};
  const struct {
    const char* name;
    std::optional<Box> request, fallback;
    std::optional<Box> framed;
  } cases[] = {
      {"request only", kBox, std::nullopt, kBox},
      {"request over fallback", kBox, flat_in_x, kBox},
      {"fallback", std::nullopt, kBox, kBox},
      {"flat in X", flat_in_x, std::nullopt, flat_in_x},
      {"neither", std::nullopt, std::nullopt, std::nullopt},
      {"request inside out", inside_out, kBox, std::nullopt},
      {"fallback inside out", std::nullopt, inside_out, std::nullopt},
      {"NaN in X", nan_x, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = ComputeFramingCamera(Current(), {.box = c.request}, c.fallback, kViewport, kWhole);
    // An inverted request box is refused even when the fallback is usable: the fallback stands in
    // for an absent box, not for a bad one.
    if (!c.framed) {
      ExpectRejected(result, "There is nothing to frame.");
      continue;
    }
    ASSERT_TRUE(result.has_value());
    Camera expected = Current();
    // The expected camera comes from the same fitting function, so this test settles which box was
    // chosen; where the box lands on the screen is checked separately.
    FitBoxInViewport(expected, c.framed, kViewport, kWhole);
    // Guards against a fit that changes nothing, where the comparison below would hold for any
    // box.
    EXPECT_NE(*result, Current());
    EXPECT_EQ(*result, expected);
  }
}

// The box centre lands on the middle of the visible rect less the padding, and the box stays inside that area.
TEST(CameraFramingTest, CentresTheBoxInTheVisibleAreaLessThePadding) {
  // Padding is a share of the visible rect taken off each side. With 0.4 of 800 by 600, 320 and
  // 240 go from each side and 160 by 120 remain. In the panel's rect 0.25 takes 100 and 125, so
  // the area starts at (100, 225) and measures 200 by 250.
  const struct {
    const char* name;
    ViewportRect visible;
    double padding;
    ViewportRect area;
  } cases[] = {
      {"whole viewport", kWhole, 0, kWhole},
      {"right half", {400, 0, 400, 600}, 0, {400, 0, 400, 600}},
      {"padding 0.4 leaves the middle fifth", kWhole, 0.4, {320, 240, 160, 120}},
      {"padding inside a panel's rect", {0, 100, 400, 500}, 0.25, {100, 225, 200, 250}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result =
        ComputeFramingCamera(Current(), {.box = kBox, .padding = c.padding}, std::nullopt, kViewport, c.visible);
    ASSERT_TRUE(result.has_value());
    const ScreenFootprint footprint = FootprintOf(*result, kBox, {800, 600});
    EXPECT_NEAR(footprint.centre.x, c.area.x + c.area.width / 2, 0.01);
    EXPECT_NEAR(footprint.centre.y, c.area.y + c.area.height / 2, 0.01);
    // The comparisons are strict, so the box may not even touch the edge of the area.
    EXPECT_GT(footprint.min_x, c.area.x);
    EXPECT_GT(footprint.min_y, c.area.y);
    EXPECT_LT(footprint.max_x, c.area.x + c.area.width);
    EXPECT_LT(footprint.max_y, c.area.y + c.area.height);
  }
}

TEST(CameraFramingTest, WholeViewportPutsTheTargetAtTheBoxCentre) {
  const auto result = ComputeFramingCamera(Current(), {.box = kBox}, std::nullopt, kViewport, kWhole);
  ASSERT_TRUE(result.has_value());
  // With the whole viewport visible, the middle of the area is the middle of the view, so the
  // target needs no sideways shift to bring the box there.
  EXPECT_NEAR(cgmath::Distance(result->Target(), {0, 1, 1}), 0, 1e-12);
  EXPECT_EQ(result->FieldOfView(), 35);
}

TEST(CameraFramingTest, RectOutsideTheViewportLeavesTheCameraButSucceeds) {
  // The rect starts at x = 900, beyond the viewport's width of 800, so no visible area is left to
  // fit into. That counts as success with the camera unchanged, not as a refusal.
  const auto result =
      ComputeFramingCamera(Current(), {.box = kBox, .padding = 0.1}, std::nullopt, kViewport, {900, 0, 200, 600});
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, Current());
}

// The view turns first and the projection switches before the fit.
TEST(CameraFramingTest, TurnsToTheRequestedViewAndProjection) {
  const auto result = ComputeFramingCamera(Current(), {.box = kBox, .view = StandardView::kTop, .perspective = false},
                                           std::nullopt, kViewport, kWhole);
  ASSERT_TRUE(result.has_value());
  EXPECT_FALSE(result->IsPerspective());
  // Seen from above, the model's Y axis points up on the screen; Current's up vector, along Z,
  // would lie along the view direction.
  EXPECT_EQ(result->Up(), (cgmath::Vector3<double>{0, 1, 0}));
  EXPECT_NEAR(result->Eye().x, 0, 1e-12);
  EXPECT_NEAR(result->Eye().y, 1, 1e-12);
  // The eye stands straight above the box's centre and clear of its top at z = 2.
  EXPECT_GT(result->Eye().z, kBox.max.z);
  EXPECT_NEAR(cgmath::Distance(result->Target(), {0, 1, 1}), 0, 1e-12);
}

}  // namespace
}  // namespace application::camera_framing_test
