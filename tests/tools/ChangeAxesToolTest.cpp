/*
 * Drives the axes tool with pointer events and checks that three clicks (origin, red direction,
 * green side) replace a component's axes without moving its geometry. A vertex's world position is
 * the instance's transformation applied to the definition's vertex, so new axes keep the world
 * fixed only when both change to compensate. The tool keeps its step between events, and the tests
 * read that step to tell an accepted click from an ignored one. Ignored clicks still return a
 * value; an error result is reserved for real failures such as a failed pick.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ToolScene.h"
#include "model/ModelOperation.h"
#include "model/Vertex.h"
#include "tools/ChangeAxesTool.h"
#include "tools/Selection.h"

namespace application::test {
namespace {

using tools::ToolResult;
using Pointer = cgmath::Point2<float>;

class ChangeAxesToolTest : public ToolSceneTest {
 protected:
  void SelectOnly(std::vector<model::DrawingElement> elements) {
    // A fatal assertion inside a helper returns from the helper only; the calling test carries on.
    ASSERT_TRUE(edit.selection.Apply(elements, tools::SelectionMode::kReplace).has_value());
  }
  // Sends press, move and release through one context. A failed press is returned at once;
  // otherwise the caller sees the result of the release, which is where a click takes effect.
  // Separate press and release points let a test express a drag.
  ToolResult ClickAt(Pointer press, Pointer release) {
    tools::ToolContext context = Context();
    const ToolResult pressed = tool.OnLeftButtonDown(context, 0, press);
    if (!pressed) return pressed;
    tool.OnPointerMove(context, 0, release);
    return tool.OnLeftButtonUp(context, 0, release);
  }
  // Takes a world point and projects it, so tests can state clicks in model coordinates.
  ToolResult Click(const P3& at) { return ClickAt(Screen(at), Screen(at)); }
  // Where every vertex of the instance's square lies in the world.
  static std::vector<P3> WorldCorners(const model::ComponentInstance& instance) {
    std::vector<P3> corners;
    for (const model::Vertex& vertex : instance.GetDefinition().GetEntities().GetVertices()) {
      corners.push_back(instance.GetTransformation()(vertex.GetPosition()));
    }
    return corners;
  }
  // Compares by index, so both lists must come from the same vertex order. The size check comes
  // first because it keeps the loop from reading past the end of the shorter list.
  static void ExpectNear(const std::vector<P3>& actual, const std::vector<P3>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
      EXPECT_NEAR(cgmath::Distance(actual[i], expected[i]), 0, 1e-9) << i;
    }
  }

  // Holds the gesture's step across clicks. GoogleTest builds a new fixture for each test, so
  // every test starts with a fresh tool, but loops inside one test share it.
  tools::ChangeAxesTool tool;
};

TEST_F(ChangeAxesToolTest, ThreeClicksMoveTheAxesAndNothingInTheWorld) {
  SelectOnly({scene.first_instance});
  const std::vector<P3> first_before = WorldCorners(scene.first_instance);
  const std::vector<P3> second_before = WorldCorners(scene.second_instance);
  // Two empty lists would compare equal, so without this the checks on unmoved corners could pass
  // without testing anything.
  ASSERT_FALSE(first_before.empty());

  ASSERT_TRUE(Click({3, 3, 0}).has_value());
  EXPECT_EQ(tool.Step(), 1u);
  EXPECT_EQ(tool.Status().message, "Click red-axis direction.");
  ASSERT_TRUE(Click({3, 4, 0}).has_value());
  EXPECT_EQ(tool.Step(), 2u);
  // The last click commits: the result carries the changes, asks for the select tool and returns
  // the step to 0.
  const ToolResult result = Click({4, 3, 0});
  ASSERT_TRUE(result.has_value()) << result.error().message;
  EXPECT_TRUE(result->consumed);
  EXPECT_TRUE(result->changes.has_value());
  EXPECT_EQ(result->next_tool, tools::ToolKind::kSelect);
  EXPECT_EQ(tool.Step(), 0u);

  ExpectNear(WorldCorners(scene.first_instance), first_before);
  ExpectNear(WorldCorners(scene.second_instance), second_before);
  // The new red axis runs along the old green one and the frame stays right-handed: blue now points down.
  const cgmath::Affine3<double> placed = scene.first_instance.GetTransformation();
  // Red is (3, 4, 0) - (3, 3, 0) = (0, 1, 0) and green is (4, 3, 0) - (3, 3, 0) = (1, 0, 0). Their
  // cross product, red by green, is (0, 0, -1), the expected blue.
  EXPECT_NEAR(cgmath::Distance(cgmath::AsPoint(placed.XAxis()), {0, 1, 0}), 0, 1e-9);
  EXPECT_NEAR(cgmath::Distance(cgmath::AsPoint(placed.YAxis()), {1, 0, 0}), 0, 1e-9);
  EXPECT_NEAR(cgmath::Distance(cgmath::AsPoint(placed.ZAxis()), {0, 0, -1}), 0, 1e-9);
  EXPECT_NEAR(cgmath::Distance(cgmath::AsPoint(placed.Translation()), {3, 3, 0}), 0, 1e-9);
}

TEST_F(ChangeAxesToolTest, OnlyASingleSelectedComponentInstanceStartsTheGesture) {
  // Covers nothing selected, a group, an element that is no component instance, and two instances
  // at once. The click succeeds each time, yet the step stays at 0 and the status still asks for a
  // component.
  const std::vector<std::vector<model::DrawingElement>> selections = {
      {}, {scene.group}, {scene.left}, {scene.first_instance, scene.second_instance}};
  for (const auto& selection : selections) {
    SCOPED_TRACE(selection.size());
    SelectOnly(selection);
    ASSERT_TRUE(Click({3, 3, 0}).has_value());
    EXPECT_EQ(tool.Step(), 0u);
    EXPECT_EQ(tool.Status().message, "Select a component; click its new origin.");
  }
}

TEST_F(ChangeAxesToolTest, DegenerateAndDraggedClicksAreIgnored) {
  SelectOnly({scene.first_instance});
  const Pointer corner = Screen({3, 3, 0});
  // Released more than 4 pixels away: no click. Back within 4 pixels: a click.
  ASSERT_TRUE(ClickAt(corner, corner + Pointer{6, 0}).has_value());
  EXPECT_EQ(tool.Step(), 0u);
  tools::ToolContext context = Context();
  ASSERT_TRUE(tool.OnLeftButtonDown(context, 0, corner).has_value());
  // The pointer strays 20 pixels before it returns. Only the distance between press and release
  // decides, so this still sets the origin.
  ASSERT_TRUE(tool.OnPointerMove(context, 0, corner + Pointer{20, 0}).has_value());
  ASSERT_TRUE(tool.OnLeftButtonUp(context, 0, corner).has_value());
  EXPECT_EQ(tool.Step(), 1u);
  // A red click on the origin, then a green click on the red axis line.
  ASSERT_TRUE(Click({3, 3, 0}).has_value());
  // Clicking the origin again gives a direction of zero length, so the tool stays on the red step
  // and waits for another click.
  EXPECT_EQ(tool.Step(), 1u);
  ASSERT_TRUE(Click({3, 4, 0}).has_value());
  ASSERT_EQ(tool.Step(), 2u);
  // (3, 3.5, 0) lies on the line from (3, 3, 0) to (3, 4, 0), so it picks no side for green.
  // Nothing is committed and the step stays at 2, leaving the user free to click elsewhere.
  const ToolResult on_axis = Click({3, 3.5, 0});
  ASSERT_TRUE(on_axis.has_value());
  EXPECT_FALSE(on_axis->changes.has_value());
  EXPECT_EQ(tool.Step(), 2u);
}

TEST_F(ChangeAxesToolTest, AnEditOrANewSelectionEndsTheGesture) {
  struct Case {
    const char* name;
    bool edit_model;
  };
  for (const Case c : {Case{"a model edit", true}, Case{"another selection", false}}) {
    SCOPED_TRACE(c.name);
    SelectOnly({scene.first_instance});
    ASSERT_TRUE(Click({3, 3, 0}).has_value());
    ASSERT_EQ(tool.Step(), 1u);
    // Renaming touches no geometry, which shows that any committed edit of this kind ends the
    // gesture, not just one that moves vertices.
    if (c.edit_model) {
      auto operation = scene.model.BeginOperation("Rename");
      ASSERT_TRUE(operation.has_value());
      ASSERT_TRUE(scene.first_instance.GetDefinition().SetName(*operation, "renamed").has_value());
      ASSERT_TRUE(operation->Commit().has_value());
      ASSERT_TRUE(view.RebuildQueries(scene.model).has_value());
    } else {
      SelectOnly({scene.second_instance});
    }
    tools::ToolContext context = Context();
    // A mere pointer move is enough for the tool to notice the change; no further click is needed.
    // The drop to 0 also lets the next case start from the origin step.
    ASSERT_TRUE(tool.OnPointerMove(context, 0, Screen({3, 4, 0})).has_value());
    EXPECT_EQ(tool.Step(), 0u);
  }
}

TEST_F(ChangeAxesToolTest, CancelResetsAndSuspendKeepsTheSteps) {
  SelectOnly({scene.first_instance});
  ASSERT_TRUE(Click({3, 3, 0}).has_value());
  tools::ToolContext context = Context();
  tool.Suspend(context);
  tool.Resume(context);
  EXPECT_EQ(tool.Step(), 1u);
  // Drawn after the resume, so the overlay shows that the gesture is still alive and not just its
  // step number.
  tool.Draw(context);
  EXPECT_FALSE(view.OverlayCommands().empty());
  tool.Cancel(context, tools::CancelReason::kEscape);
  EXPECT_EQ(tool.Step(), 0u);
  EXPECT_TRUE(view.GetTooltip().empty());
}

TEST_F(ChangeAxesToolTest, AFailedPickIsAViewportError) {
  SelectOnly({scene.first_instance});
  // A leftover tooltip makes the later emptiness check meaningful: the failing press has to clear
  // it.
  view.SetTooltip("stale");
  // Picking refuses a path that ends in an element rather than a context.
  const model::InstancePath leaf_path = *edit.path.AttachLeaf(scene.left);
  // Built by hand instead of with Context() so that the leaf path can stand in for the editing
  // path. The selection is valid, which leaves the pick as the cause of the failure.
  tools::ToolContext context{view, tools::ToolDocument{scene.model, edit.selection, edit, leaf_path}};
  const ToolResult result = tool.OnLeftButtonDown(context, 0, Screen({3, 3, 0}));
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().code, tools::ToolError::kViewport);
  EXPECT_FALSE(result.error().message.empty());
  EXPECT_TRUE(view.GetTooltip().empty());
  EXPECT_EQ(tool.Step(), 0u);
}

}  // namespace
}  // namespace application::test
