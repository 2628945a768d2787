// The orbit tool as the session drives it for a middle-button drag: pushed above the selected tool, handed the
// press, the moves and the release, then popped.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "NavigationFixture.h"
#include "RecordingTool.h"
#include "tools/OrbitMotion.h"
#include "tools/OrbitTool.h"
#include "tools/PanTool.h"
#include "tools/ToolCatalog.h"
#include "tools/Tools.h"
#include "tools/ZoomTool.h"

namespace tools {
namespace {

using test::NavigationView;

// A tool of a kind no built-in tool takes, which logs what the manager does to it.
constexpr ToolKind kRecorder{1000};

class TemporaryOrbitTest : public ::testing::Test {
 protected:
  TemporaryOrbitTest() {
    EXPECT_TRUE(RegisterBuiltinTools(manager).has_value());
    EXPECT_TRUE(manager
                    .Register(RegisteredTool{.kind = kRecorder, .label = "Recorder"},
                              std::make_unique<test::RecordingTool>("select", log))
                    .has_value());
    EXPECT_TRUE(manager.Select(context, kRecorder).has_value());
  }

  // What the session does for a middle-button drag from (100, 50) by `delta`.
  void MiddleDrag(cgmath::Point2<float> delta, Modifiers modifiers) {
    ASSERT_TRUE(manager.PushTemporary(context, ToolKind::kOrbit).has_value());
    ASSERT_TRUE(manager.OnButtonDown(context, 1, modifiers, {100, 50}).value().consumed);
    EXPECT_EQ(manager.CurrentKind(), ToolKind::kOrbit);
    ASSERT_TRUE(manager.OnPointerMove(context, modifiers, cgmath::Point2<float>{100, 50} + delta).value().consumed);
    ASSERT_TRUE(manager.OnButtonUp(context, 1, modifiers, cgmath::Point2<float>{100, 50} + delta).value().consumed);
    ASSERT_TRUE(manager.PopTemporary(context).has_value());
  }

  NavigationView view{camera::Camera::MakeCamera({10, 0, 0}, {0, 0, 0}, {0, 0, 1}, true, 45)};
  ToolContext context{view, std::nullopt};
  std::vector<std::string> log;
  Tools manager;
};

TEST_F(TemporaryOrbitTest, TheNavigationToolsAreRegisteredUnderTheirKinds) {
  EXPECT_NE(dynamic_cast<OrbitTool*>(manager.FindTool(ToolKind::kOrbit)), nullptr);
  EXPECT_NE(dynamic_cast<PanTool*>(manager.FindTool(ToolKind::kPan)), nullptr);
  EXPECT_NE(dynamic_cast<ZoomTool*>(manager.FindTool(ToolKind::kZoom)), nullptr);
}

TEST_F(TemporaryOrbitTest, AMiddleDragOrbitsAndTheSelectedToolReturns) {
  MiddleDrag({40, 0}, 0);
  EXPECT_NEAR(CaptureOrbitFrame(view.GetCamera()).azimuth, -10, 1e-6);
  EXPECT_EQ(manager.CurrentKind(), kRecorder);
  EXPECT_EQ(log, (std::vector<std::string>{"select:Activate", "select:Suspend", "select:Resume"}));
}

TEST_F(TemporaryOrbitTest, AShiftMiddleDragPans) {
  const auto before = view.ProjectPoint({0, 0, 0});
  MiddleDrag({-20, 10}, kShift);
  const auto after = view.ProjectPoint({0, 0, 0});
  ASSERT_TRUE(before && after);
  EXPECT_NEAR(after->x - before->x, -20, 1e-3);
  EXPECT_NEAR(after->y - before->y, 10, 1e-3);
  EXPECT_NEAR(CaptureOrbitFrame(view.GetCamera()).azimuth, 0, 1e-6);
  EXPECT_EQ(manager.CurrentKind(), kRecorder);
}

}  // namespace
}  // namespace tools
