/*
 * Checks how SetStandardView turns a camera: for each view the eye lands in a fixed direction from
 * the target with a fixed up vector, and a value outside the enum gives the same result as kIso.
 * Whole cameras are compared, so any other setting that changed would fail too.
 */
#include <gtest/gtest.h>

#include <limits>

#include "application/camera/StandardView.h"

namespace application::standard_view_test {
namespace {

using camera::Camera;
using P = cgmath::Point3<double>;
using V = cgmath::Vector3<double>;

// This is 1/√3, so a direction with three parts of this size has length 1.
constexpr double kIso = 0.5773502691896258;

// Turning keeps the target, the distance (5), the projection and the field of view.
TEST(StandardViewTest, TurnsTheEyeAroundTheTarget) {
  const struct {
    StandardView view;
    V towards_eye, up;
  } cases[] = {
      {StandardView::kTop, {0, 0, 1}, {0, 1, 0}},
      {StandardView::kBottom, {0, 0, -1}, {0, 1, 0}},
      {StandardView::kFront, {0, -1, 0}, {0, 0, 1}},
      {StandardView::kBack, {0, 1, 0}, {0, 0, 1}},
      {StandardView::kLeft, {-1, 0, 0}, {0, 0, 1}},
      {StandardView::kRight, {1, 0, 0}, {0, 0, 1}},
      {StandardView::kIso, {kIso, -kIso, 0.5773502691896257}, {0, 0, 1}},
      {static_cast<StandardView>(42), {kIso, -kIso, 0.5773502691896257}, {0, 0, 1}},
  };
  const P target{1, 2, 3};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.view));
    // The eye starts (3, 4, 0) away from the target, hence the distance 5. The starting up vector
    // is none of the table's, so each case has to replace it.
    Camera camera = Camera::MakeCamera({4, 6, 3}, target, {1, 0, 0}, false, 30);
    SetStandardView(camera, c.view);
    EXPECT_EQ(camera, Camera::MakeCamera(target + c.towards_eye * 5.0, target, c.up, false, 30));
  }
}

TEST(StandardViewTest, LeavesACameraWithoutDistanceAlone) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // The distance is 0 in the first and infinite in the second, so neither can be kept while the
  // eye turns.
  const Camera cases[] = {
      Camera::MakeCamera({1, 2, 3}, {1, 2, 3}, {0, 0, 1}, true, 45),
      Camera::MakeCamera({kInf, 0, 0}, {0, 0, 0}, {0, 0, 1}, true, 45),
  };
  for (const Camera& before : cases) {
    Camera camera = before;
    SetStandardView(camera, StandardView::kTop);
    EXPECT_EQ(camera, before);
  }
}

}  // namespace
}  // namespace application::standard_view_test
