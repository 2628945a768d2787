// The navigation tools over a document: the orbit pivot and the wheel's anchor come from the geometry under the
// pointer.
#include <gtest/gtest.h>

#include "NavigationFixture.h"
#include "ToolContextFixture.h"
#include "tools/OrbitTool.h"
#include "tools/ZoomAtPointer.h"

namespace tools {
namespace {

using test::ExpectNear;
using test::P3;

class NavigationPickTest : public test::ToolContextFixture {
 protected:
  NavigationPickTest() {
    view.SetViewportSize({200, 200}, {200, 200}, 1);
    // Looking down at the unit square from its side, the target 5 units below the square.
    view.GetCamera() = camera::Camera::MakeCamera({0.5, -4, 6}, {0.5, 0.5, -5}, {0, 0, 1}, true, 45);
  }

  cgmath::Point2<float> Screen(const P3& point) const { return *view.ProjectPoint(point); }
};

TEST_F(NavigationPickTest, OrbitPivotsOnTheGeometryUnderThePointerWithoutMovingTheEye) {
  const camera::Camera before = view.GetCamera();
  const P3 hit{0.5, 0.5, 0};
  OrbitTool orbit;
  ToolContext context = Context();
  ASSERT_TRUE(orbit.OnLeftButtonDown(context, 0, Screen(hit)).value().consumed);
  const camera::Camera& after = view.GetCamera();
  EXPECT_EQ(after.Eye(), before.Eye());
  // Along the same line of sight, at the depth of the hit (its distance along the view axis).
  const cgmath::Vector3<double> sight = before.Target() - before.Eye();
  const cgmath::Vector3<double> moved = after.Target() - after.Eye();
  ExpectNear(cgmath::Cross(sight, moved), {0, 0, 0}, 1e-9);
  EXPECT_GT(cgmath::Dot(sight, moved), 0);
  EXPECT_NEAR(cgmath::Length(moved), cgmath::Dot(hit - before.Eye(), sight / cgmath::Length(sight)), 1e-6);
  ExpectNear(orbit.Frame().pivot, after.Target());
}

TEST_F(NavigationPickTest, OrbitOverEmptySpaceOrWithoutDocumentKeepsTheTarget) {
  const camera::Camera before = view.GetCamera();
  OrbitTool orbit;
  ToolContext with_document = Context();
  ASSERT_TRUE(orbit.OnLeftButtonDown(with_document, 0, {2, 2}).value().consumed);
  EXPECT_EQ(view.GetCamera(), before);
  ToolContext without_document{view, std::nullopt};
  ASSERT_TRUE(orbit.OnLeftButtonDown(without_document, 0, Screen({0.5, 0.5, 0})).value().consumed);
  EXPECT_EQ(view.GetCamera(), before);
}

TEST_F(NavigationPickTest, WheelZoomKeepsTheGeometryUnderThePointerInPlace) {
  const P3 hit{0.25, 0.75, 0};
  const cgmath::Point2<float> pointer = Screen(hit);
  const double distance = cgmath::Distance(view.GetCamera().Eye(), view.GetCamera().Target());
  ToolContext context = Context();
  const auto result = ZoomAtPointer(context, pointer, 1);
  ASSERT_TRUE(result.has_value());
  EXPECT_TRUE(result->consumed);
  EXPECT_NEAR(cgmath::Distance(view.GetCamera().Eye(), view.GetCamera().Target()), distance * 5 / 6, 1e-9);
  const cgmath::Point2<float> shown = Screen(hit);
  EXPECT_NEAR(shown.x, pointer.x, 1e-3);
  EXPECT_NEAR(shown.y, pointer.y, 1e-3);
}

}  // namespace
}  // namespace tools
