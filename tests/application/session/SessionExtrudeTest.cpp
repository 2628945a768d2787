// The Extrude tool reached from its key in a session, with the scripted viewport looking straight down.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "application/presentation/PresentationState.h"
#include "model/Edge.h"
#include "model/Face.h"
#include "model/Vertex.h"
#include "session/SessionFixture.h"
#include "session/ViewportScript.h"

namespace application::session_test {
namespace {

class SessionExtrudeTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    session.Update(kViewportWidth, kViewportHeight, 1.0f);
    script.LookDownAt({1, 1, 0});
  }

  double Top() {
    double top = 0;
    for (const model::Edge& edge : session.GetModel().GetRootEntities().GetEdges()) {
      top = std::max({top, edge.GetStart().GetPosition().z, edge.GetEnd().GetPosition().z});
    }
    return top;
  }

  ViewportScript script{session};
};

TEST_F(SessionExtrudeTest, KeyPPullsARectangleUpIntoABoxAndATypedLengthReplacesIt) {
  script.Key(InputKey::kR);
  script.ClickAt({0, 0, 0});
  script.ClickAt({2, 2, 0});
  ASSERT_EQ(session.GetModel().GetRootEntities().GetFaces().size(), 1u);

  script.Key(InputKey::kP);
  ASSERT_EQ(session.GetActiveToolKind(), tools::ToolKind::kExtrude);
  EXPECT_EQ(session.BuildPresentation().tool_heading, "Extrude: Click a face or edge to extrude, or drag it.");
  // Seen straight down the face's normal, moving the pointer up the screen pulls the face toward the eye.
  const cgmath::Point2<float> centre = script.PixelOf({1, 1, 0});
  script.Click(centre);
  script.Move({centre.x, centre.y - 100});
  script.Click({centre.x, centre.y - 100});
  EXPECT_EQ(session.GetModel().GetRootEntities().GetFaces().size(), 6u);
  EXPECT_EQ(session.GetModel().GetUndoName(), "Extrude");
  // 100 pixels at the face's depth of 20 in a 45 degree view 600 pixels high.
  EXPECT_NEAR(Top(), 100 * 2 * 20 * std::tan(std::numbers::pi / 8) / kViewportHeight, 1e-6);

  const uint64_t steps = session.GetModel().GetUndoCount();
  script.Type(U"1.5m");
  script.Key(InputKey::kEnter);
  EXPECT_EQ(session.GetModel().GetUndoCount(), steps);
  EXPECT_NEAR(Top(), 1.5, 1e-9);
  EXPECT_TRUE(session.BuildPresentation().tool_error.empty());
}

}  // namespace
}  // namespace application::session_test
