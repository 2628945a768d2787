// The session driven by scripted viewport input: selection, navigation into and out of groups, chords, the wheel.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "BuilderShapes.h"
#include "application/presentation/PresentationState.h"
#include "model/ComponentDefinition.h"
#include "model/Edge.h"
#include "model/EdgeInsertionResult.h"
#include "model/Face.h"
#include "model/FaceFill.h"
#include "model/Group.h"
#include "model/ModelBuilder.h"
#include "model/project/EncodeProject.h"
#include "session/SessionFixture.h"
#include "session/ViewportScript.h"
#include "tools/Selection.h"

namespace application::session_test {
namespace {

using model::test::AddPolygonFace;
using model::test::Square;

// Root: loose edges along y at x = 0 and x = 2 (from y = 0 to 1), and a group "box" at (5, 0, 0) holding a unit
// square.
std::vector<uint8_t> EdgesAndGroupProject() {
  // The model is built and encoded without a session, so the tests get it by loading bytes, the
  // same way a sample is opened.
  model::ModelBuilder builder;
  const model::Entities root = builder.RootEntities();
  for (double x : {0.0, 2.0}) {
    builder.AddEdge(root, builder.AddVertex(root, {x, 0, 0}), builder.AddVertex(root, {x, 1, 0}), std::nullopt, false,
                    false, false);
  }
  const model::ComponentDefinition box = builder.AddComponentDefinition("box");
  AddPolygonFace(builder, box.GetEntities(), {Square(0, 0, 1)});
  // The square covers 0 to 1 on both axes inside the group, so the translation puts it at x from 5
  // to 6 in the world. Clicks at (5.5, 0.5, 0) hit its middle.
  builder.AddGroup(root, "box", box, cgmath::Affine3<double>::Translation({5, 0, 0}), std::nullopt, false);
  auto built = builder.Build();
  // EXPECT is used because the ASSERT macros return without a value, which a function that returns
  // bytes cannot do.
  EXPECT_TRUE(built.has_value());
  auto bytes = model::project::EncodeProject(*built, std::nullopt);
  EXPECT_TRUE(bytes.has_value());
  return std::move(*bytes);
}

// Loads the edges and the group, then puts the camera above (3, 0.5, 0) with both in view. The
// load is finished before the camera is set, and one more update runs a frame with that camera
// before a test sends input.
class SessionToolsTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    session.Update(kViewportWidth, kViewportHeight, 1.0f);
    ASSERT_TRUE(session.OpenSample(EdgesAndGroupProject(), "Edges").has_value());
    FinishLoad();
    script.LookDownAt({3, 0.5, 0});
    session.Update(kViewportWidth, kViewportHeight, 1.0f);
    ASSERT_EQ(session.GetActiveToolKind(), tools::ToolKind::kSelect);
  }

  // Returns a copy, so a stored result does not follow later clicks. Call it again after each
  // input.
  std::vector<model::DrawingElement> Selected() { return session.GetSelection().GetElements(); }
  // Index 0 is the edge at x = 0 and index 1 the one at x = 2, in the order the builder added
  // them. An index out of range throws.
  model::Edge RootEdge(size_t index) { return session.GetModel().GetRootEntities().GetEdges().at(index); }

  ViewportScript script{session};
};

TEST_F(SessionToolsTest, AClickSelectsAndAnEmptyClickClears) {
  script.ClickAt({0, 0.5, 0});
  ASSERT_EQ(Selected().size(), 1u);
  EXPECT_EQ(Selected().front(), RootEdge(0));
  // The point (1, 3, 0) lies between the two edges in x and above their ends at y = 1, so there is
  // nothing under the pointer.
  script.ClickAt({1, 3, 0});
  EXPECT_TRUE(Selected().empty());
}

TEST_F(SessionToolsTest, WindowSelectionTakesWhatLiesInsideAndCrossingWhatItTouches) {
  // Rightward: a window around the first edge only, its corner crossing the second.
  script.Drag(script.PixelOf({-0.5, 1.5, 0}), script.PixelOf({2.5, 0.5, 0}));
  // The window spans y from 0.5 to 1.5, while both edges start at y = 0 and so stick out below it.
  ASSERT_EQ(Selected().size(), 0u) << "neither edge lies wholly inside";
  // Now y runs from -0.5 to 1.5, which holds the whole first edge. The window ends at x = 1 and
  // leaves out the second edge at x = 2.
  script.Drag(script.PixelOf({-0.5, 1.5, 0}), script.PixelOf({1, -0.5, 0}));
  ASSERT_EQ(Selected().size(), 1u);
  EXPECT_EQ(Selected().front(), RootEdge(0));
  // Leftward: crossing, touching the second edge; Shift toggles it into the selection.
  script.Drag(script.PixelOf({2.5, 0.5, 0}), script.PixelOf({1.5, 0.6, 0}), MouseButton::kLeft, kModifierShift);
  // The drag covers x from 1.5 to 2.5 and only y from 0.5 to 0.6, a small piece of the second
  // edge. The first edge stays selected because of Shift, which gives two.
  EXPECT_EQ(Selected().size(), 2u);
}

TEST_F(SessionToolsTest, ADoubleClickEntersAGroupAndAClickOutsideItsBoxLeaves) {
  // The script has no double-click event. The session recognises one from two presses at the same
  // pixel.
  script.ClickAt({5.5, 0.5, 0});
  script.ClickAt({5.5, 0.5, 0});
  EXPECT_EQ(session.BuildPresentation().edit_path_label, "Model / box");
  script.ClickAt({5.5, 0.5, 0});
  EXPECT_EQ(session.BuildPresentation().edit_path_label, "Model / box") << "a click inside stays";
  script.ClickAt({1, 3, 0});
  EXPECT_EQ(session.BuildPresentation().edit_path_label, "Model");
}

TEST_F(SessionToolsTest, ChordsReachTheSessionAndBackspaceDeletesWithSelect) {
  script.ClickAt({0, 0.5, 0});
  script.Key(InputKey::kG, kModifierCtrl);
  EXPECT_EQ(session.GetModel().GetUndoName(), "Make Group");
  // The undo puts the first edge back among the root's loose edges. Without it the last check
  // would find none, since one edge would be in the group and the other deleted.
  ASSERT_TRUE(session.Apply(UndoAction{}).has_value());
  script.ClickAt({2, 0.5, 0});
  script.Key(InputKey::kBackspace);
  EXPECT_EQ(session.GetModel().GetRootEntities().GetEdges().size(), 1u);
}

TEST_F(SessionToolsTest, AWheelStepScalesTheEyeDistanceByFiveSixthsAboutThePointer) {
  const camera::Camera before = session.GetCamera();
  const auto distance = [](const camera::Camera& camera) {
    const auto eye = camera.Eye();
    const auto target = camera.Target();
    return std::hypot(eye.x - target.x, eye.y - target.y, eye.z - target.z);
  };
  // The camera starts 20 units above its target, so one step brings it to 20 * 5 / 6, about 16.67.
  // The pointer is on the target itself, in the middle of the view.
  script.Wheel(script.PixelOf({3, 0.5, 0}), 1.0f);
  EXPECT_NEAR(distance(session.GetCamera()), distance(before) * 5.0 / 6.0, 1e-6);
}

TEST_F(SessionToolsTest, ToolKeysSelectToolsAndTheStatusFollowsTheTool) {
  script.Key(InputKey::kL);
  EXPECT_EQ(session.GetActiveToolKind(), tools::ToolKind::kLine);
  EXPECT_EQ(session.BuildPresentation().tool_heading, "Line: Click the start point.");
  script.Key(InputKey::kEscape);
  script.Key(InputKey::kSpace);
  EXPECT_EQ(session.GetActiveToolKind(), tools::ToolKind::kSelect);
}

}  // namespace
}  // namespace application::session_test

namespace application::session_test {
namespace {

// Starts with an empty model and looks down at (2, 2, 0), so clicks on empty ground give points at
// z = 0 and the tests can count what they drew.
class SessionDrawingTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    session.Update(kViewportWidth, kViewportHeight, 1.0f);
    script.LookDownAt({2, 2, 0});
  }

  ViewportScript script{session};
};

TEST_F(SessionDrawingTest, TwoRectangleClicksMakeAFaceAndATypedSizeReplacesItInOneStep) {
  script.Key(InputKey::kR);
  ASSERT_EQ(session.GetActiveToolKind(), tools::ToolKind::kRectangle);
  script.ClickAt({0, 0, 0});
  script.ClickAt({2, 1, 0});
  ASSERT_EQ(session.GetModel().GetRootEntities().GetFaces().size(), 1u);
  EXPECT_EQ(session.GetModel().GetUndoName(), "Draw rectangle");
  // The count is taken after the second click has committed the 2 by 1 rectangle. The typed size
  // must replace that step: the count stays the same, one face remains, and its area goes from 2
  // to 12.
  const uint64_t steps = session.GetModel().GetUndoCount();
  script.Type(U"4m, 3m");
  script.Key(InputKey::kEnter);
  EXPECT_EQ(session.GetModel().GetUndoCount(), steps);
  const auto faces = session.GetModel().GetRootEntities().GetFaces();
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_NEAR(faces.front().GetArea(cgmath::Affine3<double>()), 12.0, 1e-9);
}

TEST_F(SessionDrawingTest, ALineChainTakesTypedLengthsAndAMiddleDragOrbitsWithoutEndingIt) {
  script.Key(InputKey::kL);
  script.ClickAt({0, 0, 0});
  // The move gives the direction along x and the typed text gives only the length, so the edge
  // ends at (2, 0, 0) and not under the pointer.
  script.Move(script.PixelOf({1, 0, 0}));
  script.Type(U"2m");
  script.Key(InputKey::kEnter);
  const auto edges = session.GetModel().GetRootEntities().GetEdges();
  ASSERT_EQ(edges.size(), 1u);
  EXPECT_NEAR(edges.front().GetLength(cgmath::Affine3<double>()), 2.0, 1e-9);

  const camera::Camera before = session.GetCamera();
  script.Drag(script.PixelOf({2, 2, 0}), script.PixelOf({2.5, 2, 0}), MouseButton::kMiddle);
  EXPECT_NE(session.GetCamera(), before) << "the middle drag orbits";
  EXPECT_EQ(session.CurrentToolKind(), tools::ToolKind::kLine) << "and the Line tool comes back";
  // One click is enough for a second edge, from (2, 0, 0) to (2, 2, 0), because the chain still
  // has its last point. Had the orbit ended the chain, this click would only set a new start and
  // the count would stay at 1.
  script.ClickAt({2, 2, 0});
  EXPECT_EQ(session.GetModel().GetRootEntities().GetEdges().size(), 2u) << "the chain went on";
}

TEST_F(SessionDrawingTest, BackspaceWhileTypingStaysWithTheToolAndCtrlGStillGroups) {
  ASSERT_TRUE(session
                  .RunEditTask([](document::DocumentTask& task) -> document::TaskResult {
                    auto operation = task.model.BeginOperation("Line");
                    (void)task.model.GetRootEntities().AddEdge(*operation, {5, 0, 0}, {5, 1, 0}, std::nullopt, {});
                    (void)operation->Commit();
                    return {};
                  })
                  .has_value());
  // The edge is selected before the Line tool starts, so a Backspace that reached the session
  // would have something to delete. The count of 1 below shows that the tool took the key and
  // shortened "12" to "1".
  ASSERT_TRUE(session.GetSelection().Add(session.GetModel().GetRootEntities().GetEdges().front()).has_value());
  script.Key(InputKey::kL);
  script.ClickAt({0, 0, 0});
  script.Move(script.PixelOf({1, 0, 0}));
  script.Type(U"12");
  script.Key(InputKey::kBackspace);
  EXPECT_EQ(session.GetModel().GetRootEntities().GetEdges().size(), 1u) << "nothing was deleted";
  EXPECT_EQ(session.BuildPresentation().measurement_text, "1");
  // The chord still reaches the session while typed text is pending, and it groups the edge
  // selected earlier.
  script.Key(InputKey::kG, kModifierCtrl);
  EXPECT_EQ(session.GetModel().GetUndoName(), "Make Group");
}

}  // namespace
}  // namespace application::session_test

namespace application::session_test {
namespace {

TEST_F(SessionToolsTest, AFailedPickShowsInTheStatusUntilTheNextPress) {
  // A scene the renderer refused leaves the view's queries behind the model: picking there fails.
  presenter.refusal = "device lost";
  // The edge is committed although the call fails, so the model is now one revision ahead of the
  // scene that picking uses.
  ASSERT_FALSE(DrawEdge(9).has_value());
  script.ClickAt({0, 0.5, 0});
  PresentationState shown = session.BuildPresentation();
  ASSERT_FALSE(shown.tool_error.empty());
  EXPECT_TRUE(shown.status_is_error);
  EXPECT_EQ(shown.guidance, shown.tool_error);
  EXPECT_EQ(session.GetInputOutcome().message, shown.tool_error);

  presenter.refusal.clear();
  // The update offers the scene again and brings the view level with the model, so the press below
  // can pick without a new error. Only a press is sent, which shows that the message goes before
  // the button is released.
  session.Update(kViewportWidth, kViewportHeight, 1.0f);
  script.Press(script.PixelOf({1, 3, 0}));
  EXPECT_TRUE(session.BuildPresentation().tool_error.empty());
}

}  // namespace
}  // namespace application::session_test
