/*
 * Checks how a camera is moved so that a box fills a given part of the viewport. Fits are judged
 * from the outside: the box is projected with the fitted camera, and its footprint on screen is
 * compared with the rectangle. Other tests cover the rectangle intersection, what a fit must
 * preserve, the inputs that leave the camera untouched, and the limits on the eye's distance.
 */
#include <gtest/gtest.h>

#include <limits>

#include "ScreenFootprint.h"
#include "application/camera/ViewportFraming.h"

namespace application::viewport_framing_test {
namespace {

using camera::Camera;
using test::FootprintOf;
using test::ScreenFootprint;
using Box = cgmath::BBox3<double>;

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Off the origin and unequal in size (3 by 2 by 2, centre 2.5, 3, 4), so a fit that aims at the
// origin or assumes a cube fails.
const Box kBox{{1, 2, 3}, {4, 4, 5}};

// For "overlap", x runs from max(0, 60) = 60 to min(100, 160) = 100 and y from 20 to min(50, 120)
// = 50, giving 40 by 30. Rectangles that are apart give the default one, but touching ones keep
// their position with a width of 0. Both argument orders must agree.
TEST(ViewportFramingTest, IntersectsRectangles) {
  const struct {
    const char* name;
    ViewportRect a, b, expected;
  } cases[] = {
      {"overlap", {0, 0, 100, 50}, {60, 20, 100, 100}, {60, 20, 40, 30}},
      {"inside", {10, 10, 20, 20}, {0, 0, 100, 100}, {10, 10, 20, 20}},
      {"beyond on x", {101, 0, 10, 10}, {0, 0, 100, 100}, {}},
      {"before on y", {0, -20, 10, 10}, {0, 0, 100, 100}, {}},
      {"touching edges", {100, 40, 10, 10}, {0, 0, 100, 100}, {100, 40, 0, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IntersectViewportRects(c.a, c.b), c.expected);
    EXPECT_EQ(IntersectViewportRects(c.b, c.a), c.expected);
  }
}

// Both projections: the box centre lands on the rect's centre, every corner inside the rect with room to spare,
// and the box filling most of the rect along one axis.
TEST(ViewportFramingTest, FitsTheBoxInTheRectWithItsCentreInTheMiddle) {
  const cgmath::Size<int32_t> size{800, 600};
  // The whole viewport, its right half and a small area off the centre; in the last two the box's
  // centre must land away from the middle of the screen.
  const ViewportRect rects[] = {{0, 0, 800, 600}, {400, 0, 400, 600}, {100, 300, 200, 100}};
  for (const bool perspective : {true, false}) {
    for (const ViewportRect& rect : rects) {
      SCOPED_TRACE(testing::Message() << "perspective " << perspective << " rect x " << rect.x << " y " << rect.y);
      Camera camera = Camera::MakeCamera({20, -30, 15}, {0, 0, 0}, {0, 0, 1}, perspective, 40);
      FitBoxInViewport(camera, kBox, {800, 600}, rect);
      const ScreenFootprint footprint = FootprintOf(camera, kBox, size);
      EXPECT_TRUE(footprint.all_projected);
      EXPECT_NEAR(footprint.centre.x, rect.x + rect.width / 2, 0.01);
      EXPECT_NEAR(footprint.centre.y, rect.y + rect.height / 2, 0.01);
      EXPECT_GT(footprint.min_x, rect.x);
      EXPECT_GT(footprint.min_y, rect.y);
      EXPECT_LT(footprint.max_x, rect.x + rect.width);
      EXPECT_LT(footprint.max_y, rect.y + rect.height);
      // The share of the rectangle used along each axis; the larger one belongs to the axis that
      // limits the fit.
      const double filled =
          std::max((footprint.max_x - footprint.min_x) / rect.width, (footprint.max_y - footprint.min_y) / rect.height);
      // A parallel view fills the tighter axis up to the room left; in perspective the near corners bind first.
      if (perspective) {
        EXPECT_GT(filled, 0.75);
      } else {
        // The box is given 5% of room, so the tighter axis fills 1 / 1.05, about 0.952 of the
        // rectangle.
        EXPECT_NEAR(filled, 1 / 1.05, 1e-4);
      }
    }
  }
}

TEST(ViewportFramingTest, KeepsDirectionUpProjectionAndFieldOfView) {
  // The up vector is neither of unit length nor at right angles to the view, so a fit that
  // normalised or straightened it would fail the exact comparison below.
  const Camera before = Camera::MakeCamera({20, -30, 15}, {0, 0, 0}, {0.1, 0, 1}, false, 40);
  Camera camera = before;
  FitBoxInViewport(camera, kBox, {800, 600}, {0, 0, 800, 600});
  // Scaled to unit length, because the fit may change the distance between eye and target and only
  // the direction has to stay.
  const auto direction = [](const Camera& c) {
    const cgmath::Vector3<double> d = c.Target() - c.Eye();
    return d / cgmath::Length(d);
  };
  EXPECT_NEAR(cgmath::Length(direction(camera) - direction(before)), 0, 1e-12);
  EXPECT_EQ(camera.Up(), before.Up());
  EXPECT_FALSE(camera.IsPerspective());
  EXPECT_EQ(camera.FieldOfView(), 40);
}

// Degenerate input is no error: the camera stays as it was.
TEST(ViewportFramingTest, LeavesTheCameraWhenNothingCanBeFitted) {
  const Camera usable = Camera::MakeCamera({0, -10, 0}, {0, 0, 0}, {0, 0, 1}, true, 45);
  // The rows cover a bad box, camera, viewport and rectangle in turn, with the other inputs
  // usable. In the last row the rectangle starts at x 800, exactly where the viewport ends, so
  // they share an edge but no area.
  const struct {
    const char* name;
    Camera camera;
    std::optional<Box> box;
    cgmath::Size<float> viewport;
    ViewportRect rect;
  } cases[] = {
      {"no box", usable, std::nullopt, {800, 600}, {0, 0, 800, 600}},
      {"box not finite", usable, Box{{0, 0, 0}, {1, kNan, 1}}, {800, 600}, {0, 0, 800, 600}},
      {"eye on target",
       Camera::MakeCamera({1, 1, 1}, {1, 1, 1}, {0, 0, 1}, true, 45),
       kBox,
       {800, 600},
       {0, 0, 800, 600}},
      {"up along the view",
       Camera::MakeCamera({0, -10, 0}, {0, 0, 0}, {0, 1, 0}, true, 45),
       kBox,
       {800, 600},
       {0, 0, 800, 600}},
      {"zero field of view",
       Camera::MakeCamera({0, -10, 0}, {0, 0, 0}, {0, 0, 1}, true, 0),
       kBox,
       {800, 600},
       {0, 0, 800, 600}},
      {"empty viewport", usable, kBox, {0, 600}, {0, 0, 800, 600}},
      {"infinite viewport", usable, kBox, {kInf, 600}, {0, 0, 800, 600}},
      {"rect at infinity", usable, kBox, {800, 600}, {kInf, 0, 800, 600}},
      {"rect without width", usable, kBox, {800, 600}, {0, 0, 0, 600}},
      {"rect outside", usable, kBox, {800, 600}, {900, 0, 100, 600}},
      {"rect touching the right edge", usable, kBox, {800, 600}, {800, 0, 100, 600}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Camera camera = c.camera;
    FitBoxInViewport(camera, c.box, c.viewport, c.rect);
    // Compares the whole camera exactly, so a fit that gives up halfway after changing one part is
    // caught.
    EXPECT_EQ(camera, c.camera);
  }
}

// A huge box is fitted from the farthest allowed distance; a point box from the nearest.
TEST(ViewportFramingTest, ClampsTheEyeDistance) {
  // The starting distance is 10, well inside the limits, so 1e12 and 0.01 can only come from the
  // fit.
  const struct {
    Box box;
    double distance;
  } cases[] = {{{{-1e13, -1e13, -1e13}, {1e13, 1e13, 1e13}}, 1e12}, {{{2, 2, 2}, {2, 2, 2}}, 0.01}};
  for (const auto& c : cases) {
    Camera camera = Camera::MakeCamera({0, -10, 0}, {0, 0, 0}, {0, 0, 1}, true, 45);
    FitBoxInViewport(camera, c.box, {800, 600}, {0, 0, 800, 600});
    // The tolerance is relative, since the two distances differ by 14 orders of magnitude: it is 1
    // for 1e12 and 1e-14 for 0.01.
    EXPECT_NEAR(cgmath::Distance(camera.Eye(), camera.Target()), c.distance, 1e-12 * c.distance);
  }
}

}  // namespace
}  // namespace application::viewport_framing_test
