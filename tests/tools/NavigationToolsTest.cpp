/*
 * Sends synthetic pointer events to the orbit, pan and zoom tools and checks the camera they leave
 * in the view. The fixture starts each test from one tilted camera 10 units from its target, in a
 * context without a document, so a press finds no geometry that could move the target. Drag()
 * plays a press, one or more moves and a release, and Angles() and EyeDistance() read the outcome
 * back from the camera, not from the tool. Tests about interrupted or refused input send the
 * events one by one and look at the consumed flag. Screen y grows downward, so a positive vertical
 * delta is a drag down.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "NavigationFixture.h"
#include "tools/OrbitMotion.h"
#include "tools/OrbitTool.h"
#include "tools/PanTool.h"
#include "tools/ToolResult.h"
#include "tools/ZoomTool.h"

namespace tools {
namespace {

using test::ExpectNear;
using test::NavigationView;
using test::P3;
using test::V3;
using Pointer = cgmath::Point2<float>;

// An unusable pointer coordinate: a press or move that carries it must not be consumed.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// False covers two outcomes, an error result and an event the tool left alone, so a negative check
// does not tell them apart.
bool IsConsumed(const ToolResult& result) {
  return result.has_value() && result->consumed;
}

// Eye 10 units from the origin at azimuth 30 and elevation 20 degrees.
camera::Camera TiltedCamera(bool perspective = true) {
  const double azimuth = 30 * std::numbers::pi / 180;
  const double elevation = 20 * std::numbers::pi / 180;
  // Spherical to Cartesian with z up: the horizontal radius is 10 * cos(20°), about 9.397, which
  // puts the eye near (8.138, 4.698, 3.420).
  const P3 eye{10 * std::cos(elevation) * std::cos(azimuth), 10 * std::cos(elevation) * std::sin(azimuth),
               10 * std::sin(elevation)};
  return camera::Camera::MakeCamera(eye, {0, 0, 0}, {0, 0, 1}, perspective, 45);
}

class NavigationToolTest : public ::testing::Test {
 protected:
  // Has to stay above `context`, which is built from it: members are initialised in the order they
  // are declared.
  NavigationView view{TiltedCamera()};
  ToolContext context{view, std::nullopt};

  // Press, move by `delta` in `steps` equal moves, release; each step's result is checked as consumed.
  template <typename ToolType>
  void Drag(ToolType& tool, Pointer delta, Modifiers modifiers = 0, int steps = 1) {
    // Starts at the centre of the view. A large delta such as {0, 1000} ends far outside it, and
    // the tools must follow the pointer there too.
    Pointer pointer{100, 50};
    // A failed ASSERT returns from Drag alone; the calling test goes on with its next statement.
    ASSERT_TRUE(IsConsumed(tool.OnLeftButtonDown(context, modifiers, pointer)));
    for (int step = 0; step < steps; ++step) {
      // Each move covers an equal share: {100, 0} in 4 steps goes 25 pixels at a time and must end
      // where a single move would.
      pointer = pointer + delta * (1.0f / static_cast<float>(steps));
      ASSERT_TRUE(IsConsumed(tool.OnPointerMove(context, modifiers, pointer)));
    }
    ASSERT_TRUE(IsConsumed(tool.OnLeftButtonUp(context, modifiers, pointer)));
  }
  OrbitFrame Angles() const { return CaptureOrbitFrame(view.GetCamera()); }
  double EyeDistance() const { return cgmath::Distance(view.GetCamera().Eye(), view.GetCamera().Target()); }
};

TEST_F(NavigationToolTest, OrbitTurnsAQuarterDegreePerPixelAboutTheTarget) {
  struct Case {
    const char* name;
    Pointer delta;
    double azimuth;
    double pitch;
  };
  // Worked from azimuth 30 and pitch 20 at 0.25 degrees per pixel: 100 pixels right give 30 - 25 =
  // 5, and 100 down give 20 + 25 = 45. 1000 down would reach 270, so the pitch is held at 89, just
  // short of the pole.
  const Case cases[] = {
      {"right turns the azimuth back", {100, 0}, 5, 20}, {"left turns it forward", {-100, 0}, 55, 20},
      {"down raises the eye", {0, 100}, 30, 45},         {"up lowers it", {0, -100}, 30, -5},
      {"the pitch stops at 89", {0, 1000}, 30, 89},      {"and at -89", {0, -1000}, 30, -89},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one view, so each has to begin from the starting camera again.
    view.GetCamera() = TiltedCamera();
    OrbitTool orbit;
    Drag(orbit, c.delta, 0, 4);
    EXPECT_NEAR(Angles().azimuth, c.azimuth, 1e-6);
    EXPECT_NEAR(Angles().pitch, c.pitch, 1e-6);
    EXPECT_NEAR(EyeDistance(), 10, 1e-9);
    ExpectNear(view.GetCamera().Target(), {0, 0, 0});
    ExpectNear(view.GetCamera().Up(), {0, 0, 1});
  }
}

TEST_F(NavigationToolTest, OrbitLookingStraightDownIsNotSnappedByAHorizontalDrag) {
  // The up vector is y here because z would lie along the line of sight and leave the screen's
  // rotation undefined.
  view.GetCamera() = camera::Camera::MakeCamera({0, 0, 10}, {0, 0, 0}, {0, 1, 0}, true, 45);
  OrbitTool orbit;
  Drag(orbit, {40, 0});
  // Still straight above the target, the screen turned by -10 degrees about blue.
  ExpectNear(view.GetCamera().Eye(), {0, 0, 10});
  // 40 pixels at a quarter degree make 10 degrees, which turns the up vector from (0, 1, 0) to
  // about (0.174, 0.985, 0).
  ExpectNear(view.GetCamera().Up(), {std::sin(10 * std::numbers::pi / 180), std::cos(10 * std::numbers::pi / 180), 0});

  // Vertical motion leaves the pole: 20 pixels up take 5 degrees off the pitch of 90, and the up
  // vector returns to z.
  Drag(orbit, {0, -20});
  EXPECT_NEAR(Angles().pitch, 85, 1e-6);
  ExpectNear(view.GetCamera().Up(), {0, 0, 1});
}

TEST_F(NavigationToolTest, ShiftOrbitPansWithThePointer) {
  OrbitTool orbit;
  // In a perspective view a pan can match the pointer exactly at one depth, so the point tracked
  // is the target itself.
  const auto before = view.ProjectPoint({0, 0, 0});
  Drag(orbit, {25, -10}, kShift);
  const auto after = view.ProjectPoint({0, 0, 0});
  ASSERT_TRUE(before && after);
  EXPECT_NEAR(after->x - before->x, 25, 1e-3);
  EXPECT_NEAR(after->y - before->y, -10, 1e-3);
  EXPECT_NEAR(EyeDistance(), 10, 1e-9);
}

TEST_F(NavigationToolTest, CtrlOrbitRotatesFreelyAboutTheTarget) {
  OrbitTool orbit;
  // Far enough down to pass over the pole, which the turntable would stop at 89 degrees.
  Drag(orbit, {0, 400}, kCtrl, 8);
  const camera::Camera& camera = view.GetCamera();
  ExpectNear(camera.Target(), {0, 0, 0});
  EXPECT_NEAR(EyeDistance(), 10, 1e-9);
  // 20 + 100 degrees of elevation: over the top, now looking from the other side, upside down.
  EXPECT_NEAR(CaptureOrbitFrame(camera).pitch, 60, 1e-6);
  // A pitch of 60 would fit an upright camera as well; the negative z is what shows that the view
  // went over the pole (180 - 120 = 60).
  EXPECT_LT(camera.Up().z, 0);
  // Free rotation carries the up vector along, square to the line of sight, where the turntable
  // holds it at (0, 0, 1).
  EXPECT_NEAR(cgmath::Dot(camera.Up(), camera.Eye() - camera.Target()), 0, 1e-9);
}

TEST_F(NavigationToolTest, MiddleDragOrbitsAndOnlyItsOwnReleaseEndsIt) {
  OrbitTool orbit;
  ASSERT_TRUE(IsConsumed(orbit.OnMiddleButtonDown(context, 0, {100, 50})));
  // The left button did not start this drag, so its release is left alone and the next move still
  // orbits: 40 pixels take the azimuth from 30 to 20.
  EXPECT_FALSE(IsConsumed(orbit.OnLeftButtonUp(context, 0, {100, 50})));
  ASSERT_TRUE(IsConsumed(orbit.OnPointerMove(context, 0, {140, 50})));
  EXPECT_NEAR(Angles().azimuth, 20, 1e-6);
  EXPECT_TRUE(IsConsumed(orbit.OnMiddleButtonUp(context, 0, {140, 50})));
  EXPECT_FALSE(orbit.IsDragging());
  EXPECT_FALSE(IsConsumed(orbit.OnPointerMove(context, 0, {180, 50})));
  EXPECT_NEAR(Angles().azimuth, 20, 1e-6);
}

TEST_F(NavigationToolTest, ShiftMiddleDragPans) {
  OrbitTool orbit;
  const auto before = view.ProjectPoint({0, 0, 0});
  ASSERT_TRUE(IsConsumed(orbit.OnMiddleButtonDown(context, kShift, {100, 50})));
  ASSERT_TRUE(IsConsumed(orbit.OnPointerMove(context, kShift, {90, 70})));
  const auto after = view.ProjectPoint({0, 0, 0});
  ASSERT_TRUE(before && after);
  EXPECT_NEAR(after->x - before->x, -10, 1e-3);
  EXPECT_NEAR(after->y - before->y, 20, 1e-3);
}

TEST_F(NavigationToolTest, NavigationDragsEndOnCancelSuspendAndDeactivate) {
  // Each value ends the drag in another way, with new tools so that no drag state carries over.
  for (int ending = 0; ending < 3; ++ending) {
    SCOPED_TRACE(ending);
    OrbitTool orbit;
    PanTool pan;
    ZoomTool zoom;
    Tool* const tools[] = {&orbit, &pan, &zoom};
    for (Tool* tool : tools) {
      ASSERT_TRUE(IsConsumed(tool->OnLeftButtonDown(context, 0, {100, 50})));
      if (ending == 0) tool->Cancel(context, CancelReason::kEscape);
      if (ending == 1) tool->Suspend(context);
      if (ending == 2) tool->Deactivate(context);
      // Taken after the drag was ended, so the comparison covers just the late move and release.
      const camera::Camera before = view.GetCamera();
      EXPECT_FALSE(IsConsumed(tool->OnPointerMove(context, 0, {130, 90})));
      EXPECT_FALSE(IsConsumed(tool->OnLeftButtonUp(context, 0, {130, 90})));
      EXPECT_EQ(view.GetCamera(), before);
    }
  }
}

TEST_F(NavigationToolTest, DegenerateMovesAndPointersAreNotConsumed) {
  OrbitTool orbit;
  ZoomTool zoom;
  EXPECT_FALSE(IsConsumed(orbit.OnLeftButtonDown(context, 0, {kNaN, 50})));
  EXPECT_FALSE(IsConsumed(zoom.OnLeftButtonDown(context, 0, {100, kNaN})));
  // Starts a real drag, so that the refusals below come from the moves themselves and not from a
  // missing press.
  ASSERT_TRUE(IsConsumed(orbit.OnLeftButtonDown(context, 0, {100, 50})));
  EXPECT_FALSE(IsConsumed(orbit.OnPointerMove(context, 0, {100, 50})));
  EXPECT_FALSE(IsConsumed(orbit.OnPointerMove(context, 0, {kNaN, 50})));
  // An up vector along the line of sight leaves the camera as it is.
  const camera::Camera vertical = camera::Camera::MakeCamera({0, 0, 10}, {0, 0, 0}, {0, 0, 1}, true, 45);
  // Swapped in while the drag is running. The move that follows has a real delta, so an ordinary
  // camera would turn.
  view.GetCamera() = vertical;
  EXPECT_FALSE(IsConsumed(orbit.OnPointerMove(context, 0, {120, 60})));
  EXPECT_EQ(view.GetCamera(), vertical);
}

TEST_F(NavigationToolTest, PanFollowsThePointerWithEitherButton) {
  PanTool pan;
  const auto before = view.ProjectPoint({0, 0, 0});
  Drag(pan, {-30, 15});
  // The second drag starts in the corner of the view: what counts is the difference between
  // pointer positions, not where the press was.
  ASSERT_TRUE(IsConsumed(pan.OnMiddleButtonDown(context, 0, {0, 0})));
  ASSERT_TRUE(IsConsumed(pan.OnPointerMove(context, 0, {5, 5})));
  EXPECT_TRUE(IsConsumed(pan.OnMiddleButtonUp(context, 0, {5, 5})));
  const auto after = view.ProjectPoint({0, 0, 0});
  ASSERT_TRUE(before && after);
  // Both drags add up: -30 + 5 = -25 across and 15 + 5 = 20 down.
  EXPECT_NEAR(after->x - before->x, -25, 1e-3);
  EXPECT_NEAR(after->y - before->y, 20, 1e-3);
  EXPECT_FALSE(IsConsumed(pan.OnPointerMove(context, 0, {50, 50})));
}

TEST_F(NavigationToolTest, PanStatusTellsWhetherItDrags) {
  PanTool pan;
  EXPECT_EQ(pan.Status().message, "Drag to pan.");
  ASSERT_EQ(pan.Status().key_hints.size(), 1u);
  EXPECT_EQ(pan.Status().key_hints[0].keys[1], "MIDDLE MOUSE");
  ASSERT_TRUE(IsConsumed(pan.OnLeftButtonDown(context, 0, {1, 1})));
  EXPECT_EQ(pan.Status().message, "Drag to pan; release to finish.");
  EXPECT_TRUE(pan.Status().key_hints.empty());
  EXPECT_EQ(pan.Instruction(), "Drag to pan the view; release to finish.");
}

TEST_F(NavigationToolTest, ZoomDragScalesTheDistanceToTheTarget) {
  ZoomTool zoom;
  Drag(zoom, {70, 100});
  // The distance is multiplied by exp(0.003 * vertical pixels): 100 pixels down give 10 *
  // exp(0.3), about 13.5, and the 70 across are ignored. Because the factor is exponential, the
  // same drag upward restores 10 exactly, within rounding.
  EXPECT_NEAR(EyeDistance(), 10 * std::exp(0.3), 1e-9);
  ExpectNear(view.GetCamera().Target(), {0, 0, 0});
  Drag(zoom, {0, -100});
  EXPECT_NEAR(EyeDistance(), 10, 1e-9);
  // Horizontal motion alone does nothing.
  ASSERT_TRUE(IsConsumed(zoom.OnLeftButtonDown(context, 0, {0, 0})));
  EXPECT_FALSE(IsConsumed(zoom.OnPointerMove(context, 0, {50, 0})));
}

TEST_F(NavigationToolTest, ShiftZoomDragChangesThePerspectiveFieldOfViewWithinItsRange) {
  ZoomTool zoom;
  // The angle changes by a quarter degree per pixel: 45 + 10 = 55, then 55 + 100 is held at 120,
  // then 120 - 250 is held at 1. The eye stays where it is throughout.
  Drag(zoom, {0, 40}, kShift);
  EXPECT_DOUBLE_EQ(view.GetCamera().FieldOfView(), 55);
  Drag(zoom, {0, 400}, kShift);
  EXPECT_DOUBLE_EQ(view.GetCamera().FieldOfView(), 120);
  Drag(zoom, {0, -1000}, kShift);
  EXPECT_DOUBLE_EQ(view.GetCamera().FieldOfView(), 1);
  EXPECT_NEAR(EyeDistance(), 10, 1e-9);

  // Without perspective there is no field of view to adjust, so the Shift drag scales the distance
  // just like a plain one.
  view.GetCamera() = TiltedCamera(false);
  Drag(zoom, {0, 100}, kShift);
  EXPECT_DOUBLE_EQ(view.GetCamera().FieldOfView(), 45);
  EXPECT_NEAR(EyeDistance(), 10 * std::exp(0.3), 1e-9);
}

// Needs no fixture: the texts are read from tools that have received no events.
TEST(NavigationStatusTest, OrbitAndZoomNameTheirModifiers) {
  OrbitTool orbit;
  ZoomTool zoom;
  EXPECT_EQ(orbit.Status().message, "Drag to orbit.");
  ASSERT_EQ(orbit.Status().key_hints.size(), 2u);
  EXPECT_EQ(orbit.Status().key_hints[1].action, "Rotate freely");
  EXPECT_EQ(orbit.Instruction(), "Drag to orbit. Hold Shift to pan or Ctrl to rotate freely.");
  ASSERT_EQ(zoom.Status().key_hints.size(), 1u);
  EXPECT_EQ(zoom.Status().key_hints[0].action, "Adjust field of view");
}

}  // namespace
}  // namespace tools
