/*
 * Sends press, move and release events to the select tool and checks the selection, the navigation
 * request in the result and the rubber band in the overlay. Gesture is the common path: Click
 * passes it the same point twice, DragBetween two projected world corners, and the distance
 * between them decides whether the tool picks an element or a rectangle. SelectOnly sets the
 * selection a gesture starts from. Picking needs the view's queries, so tests that change the
 * view's settings rebuild them, and one drops them to provoke an error.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <variant>

#include "ToolScene.h"
#include "drawing/OverlayCommand.h"
#include "tools/SelectTool.h"
#include "tools/SurfaceCollection.h"

namespace application::test {
namespace {

using testing::UnorderedElementsAreArray;
using tools::Modifiers;
using tools::ToolResult;
using Pointer = cgmath::Point2<float>;

// Gives what a rectangle around a whole face should select. The dereference requires each
// neighbour to be a drawing element, and the drag tests rely on the face itself coming first in
// the list.
std::vector<model::DrawingElement> FaceWithEdges(const model::Face& face) {
  std::vector<model::DrawingElement> elements;
  for (const model::Entity& entity : tools::CollectNeighbours(face)) elements.push_back(*entity.AsDrawingElement());
  return elements;
}

class SelectToolTest : public ToolSceneTest {
 protected:
  // The press has its own modifiers because the tool looks at both ends of a gesture. A move to
  // the release point is sent even for a click, where it covers no distance and so starts no drag.
  ToolResult Gesture(Pointer press, Pointer release, Modifiers modifiers = 0, Modifiers press_modifiers = 0) {
    tools::ToolContext context = Context();
    EXPECT_TRUE(tool.OnLeftButtonDown(context, press_modifiers, press).value().consumed);
    tool.OnPointerMove(context, modifiers, release);
    return tool.OnLeftButtonUp(context, modifiers, release);
  }
  ToolResult Click(const P3& at, Modifiers modifiers = 0) {
    return Gesture(Screen(at), Screen(at), modifiers, modifiers);
  }
  // A rectangle between two world corners, pressed at the first.
  ToolResult DragBetween(const P3& from, const P3& to, Modifiers modifiers = 0) {
    return Gesture(Screen(from), Screen(to), modifiers, modifiers);
  }
  void SelectOnly(std::vector<model::DrawingElement> elements) {
    ASSERT_TRUE(edit.selection.Apply(elements, tools::SelectionMode::kReplace).has_value());
  }
  // Returns null when the result carries another kind of request. The result must hold a value,
  // and the pointer points into it, so keep the result in a variable for as long as the request is
  // read.
  static const tools::ContextNavigationRequest* Request(const ToolResult& result) {
    return std::get_if<tools::ContextNavigationRequest>(&result.value().request);
  }

  tools::SelectTool tool;
};

TEST_F(SelectToolTest, APlainClickReplacesTheSelectionAndAsksToCountClicks) {
  SelectOnly({scene.right});
  const ToolResult result = Click({0.5, 0.5, 0});
  ASSERT_TRUE(result.has_value());
  EXPECT_TRUE(result->consumed);
  EXPECT_THAT(Selected(), UnorderedElementsAreArray(std::vector<model::DrawingElement>{scene.left}));
  const tools::ContextNavigationRequest* request = Request(result);
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(request->element, std::optional<model::DrawingElement>(scene.left));
  EXPECT_EQ(request->position, Screen({0.5, 0.5, 0}));
  EXPECT_FALSE(request->plugin_item_hit);
}

TEST_F(SelectToolTest, AClickSelectsWhatThePickedElementStandsFor) {
  struct Case {
    const char* name;
    P3 at;
    std::vector<model::DrawingElement> expected;
  };
  const Case cases[] = {
      {"an edge of a curve: the whole curve", {1.5, -2, 0}, {scene.curve.begin(), scene.curve.end()}},
      {"geometry inside a closed group: the group", {0.5, 3.5, 0}, {scene.group}},
      {"inside a component instance: the instance", {3.5, 3.5, 0}, {scene.first_instance}},
      {"empty space: nothing", {1.5, 0.5, 0}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from an unrelated face shows that each click replaces the selection, and that empty
    // space clears it.
    SelectOnly({scene.right});
    const ToolResult result = Click(c.at);
    ASSERT_TRUE(result.has_value());
    EXPECT_THAT(Selected(), UnorderedElementsAreArray(c.expected));
    const tools::ContextNavigationRequest* request = Request(result);
    ASSERT_NE(request, nullptr);
    // A plain click on nothing still makes a request, only without an element.
    EXPECT_EQ(request->element.has_value(), !c.expected.empty());
  }
}

TEST_F(SelectToolTest, AFaceStandsForItsSmoothSurfaceUnlessHiddenGeometryIsShown) {
  ASSERT_TRUE(Click({6.5, 0.5, 0}).has_value());
  EXPECT_THAT(Selected(), UnorderedElementsAreArray(
                              std::vector<model::DrawingElement>{scene.smooth[0], scene.smooth[1], scene.soft_edge}));
  view.SetShowHiddenGeometry(true);
  // The queries are rebuilt after the switch so that the second click picks with hidden geometry
  // shown; it then yields one face without its neighbour and the soft edge between them.
  ASSERT_TRUE(view.RebuildQueries(scene.model).has_value());
  ASSERT_TRUE(Click({6.5, 0.5, 0}).has_value());
  EXPECT_THAT(Selected(), UnorderedElementsAreArray(std::vector<model::DrawingElement>{scene.smooth[0]}));
}

TEST_F(SelectToolTest, ModifiedClicksAddRemoveAndToggleWithoutRequest) {
  struct Case {
    const char* name;
    std::vector<model::DrawingElement> before;
    P3 at;
    Modifiers modifiers;
    std::vector<model::DrawingElement> after;
  };
  // Shift toggles, Ctrl and Super add, and Shift with Ctrl subtracts. Alt has no mode of its own
  // and replaces like a plain click.
  const Case cases[] = {
      {"Shift on a selected element removes it",
       {scene.left, scene.right},
       {0.5, 0.5, 0},
       tools::kShift,
       {scene.right}},
      {"Shift on an unselected one adds it", {scene.right}, {0.5, 0.5, 0}, tools::kShift, {scene.right, scene.left}},
      {"Shift on nothing keeps everything", {scene.right}, {1.5, 0.5, 0}, tools::kShift, {scene.right}},
      {"Ctrl adds", {scene.right}, {0.5, 0.5, 0}, tools::kCtrl, {scene.right, scene.left}},
      {"Ctrl on a selected one keeps it", {scene.left}, {0.5, 0.5, 0}, tools::kCtrl, {scene.left}},
      {"Super adds like Ctrl", {scene.right}, {0.5, 0.5, 0}, tools::kSuper, {scene.right, scene.left}},
      {"Shift+Ctrl removes", {scene.left, scene.right}, {0.5, 0.5, 0}, tools::kShift | tools::kCtrl, {scene.right}},
      {"Alt alone replaces", {scene.right}, {0.5, 0.5, 0}, tools::kAlt, {scene.left}},
      {"a plain click on nothing clears", {scene.right}, {1.5, 0.5, 0}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SelectOnly(c.before);
    const ToolResult result = Click(c.at, c.modifiers);
    ASSERT_TRUE(result.has_value());
    EXPECT_THAT(Selected(), UnorderedElementsAreArray(c.after));
    // The request depends on the modifiers and not on the mode: Alt replaces the selection as a
    // plain click does, yet it gets no request.
    EXPECT_EQ(Request(result) == nullptr, c.modifiers != 0);
  }
}

TEST_F(SelectToolTest, APressWithAModifierReleasedWithoutOneAsksNothing) {
  const Pointer at = Screen({0.5, 0.5, 0});
  // Shift is held at the press only. That alone suppresses the request, although the release looks
  // like a plain click.
  const ToolResult result = Gesture(at, at, 0, tools::kShift);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(Request(result), nullptr);
  EXPECT_THAT(Selected(), UnorderedElementsAreArray(std::vector<model::DrawingElement>{scene.left}));
}

TEST_F(SelectToolTest, RightwardDragsEncloseAndLeftwardDragsCross) {
  // Around the left square only.
  ASSERT_TRUE(DragBetween({-0.5, 1.5, 0}, {1.5, -0.5, 0}).has_value());
  EXPECT_THAT(Selected(), UnorderedElementsAreArray(FaceWithEdges(scene.left)));

  // Over the inner halves of both squares: enclosing takes only the two facing edges, which lie wholly inside;
  // crossing takes both faces and the three edges of each that the rectangle touches.
  ASSERT_TRUE(DragBetween({0.5, 1.5, 0}, {3.5, -0.5, 0}).has_value());
  EXPECT_EQ(Selected().size(), 2u);
  EXPECT_FALSE(edit.selection.Contains(scene.left));
  EXPECT_FALSE(edit.selection.Contains(scene.right));
  const ToolResult crossing = DragBetween({3.5, 1.5, 0}, {0.5, -0.5, 0});
  ASSERT_TRUE(crossing.has_value());
  // A drag makes no request even without modifiers, unlike a click.
  EXPECT_EQ(Request(crossing), nullptr);
  // Two faces and three edges of each give 2 + 2 × 3 = 8; the outer edge of each square stays
  // outside the rectangle.
  EXPECT_EQ(Selected().size(), 8u);
  EXPECT_TRUE(edit.selection.Contains(scene.left));
  EXPECT_TRUE(edit.selection.Contains(scene.right));
}

TEST_F(SelectToolTest, ModifiedDragsToggleAddAndRemoveElementByElement) {
  const std::vector<model::DrawingElement> left = FaceWithEdges(scene.left);
  // Skips the first element, which the assertion below confirms to be the face, so only its edges
  // remain.
  std::vector<model::DrawingElement> left_edges(left.begin() + 1, left.end());
  ASSERT_EQ(left.front(), scene.left);
  struct Case {
    const char* name;
    Modifiers modifiers;
    std::vector<model::DrawingElement> after;
  };
  // The Ctrl case starts with both faces selected, so the right one stays although the rectangle
  // does not reach it.
  std::vector<model::DrawingElement> added = {scene.left, scene.right};
  added.insert(added.end(), left_edges.begin(), left_edges.end());
  const Case cases[] = {
      {"Shift toggles each element", tools::kShift, left_edges},
      {"Ctrl adds", tools::kCtrl, added},
      {"Shift+Ctrl removes", tools::kShift | tools::kCtrl, {scene.right}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Shift starts with the left face alone: toggling then takes the face out and puts its edges
    // in, which leaves exactly left_edges. The other modes start with both faces, so the right one
    // shows that elements outside the rectangle are untouched.
    SelectOnly(c.modifiers == tools::kShift ? std::vector<model::DrawingElement>{scene.left}
                                            : std::vector<model::DrawingElement>{scene.left, scene.right});
    ASSERT_TRUE(DragBetween({-0.5, 1.5, 0}, {1.5, -0.5, 0}, c.modifiers).has_value());
    EXPECT_THAT(Selected(), UnorderedElementsAreArray(c.after));
  }
}

TEST_F(SelectToolTest, AMoveOfMoreThanFourPixelsLatchesTheDrag) {
  tools::ToolContext context = Context();
  const Pointer press = Screen({0.5, 0.5, 0});
  // Four pixels away is still a click on the face.
  ASSERT_TRUE(Gesture(press, press + Pointer{4, 0}).has_value());
  EXPECT_THAT(Selected(), UnorderedElementsAreArray(std::vector<model::DrawingElement>{scene.left}));
  // Past the slop and back: a (tiny) rectangle that encloses nothing.
  ASSERT_TRUE(tool.OnLeftButtonDown(context, 0, press).has_value());
  // Five pixels exceed the limit of four, so from here on the gesture is a drag wherever it ends.
  ASSERT_TRUE(tool.OnPointerMove(context, 0, press + Pointer{5, 0}).value().consumed);
  // The release is one pixel from the press. If the tool measured only the final distance, this
  // would be a click that selects the left face; the latched drag clears the selection instead.
  const ToolResult result = tool.OnLeftButtonUp(context, 0, press + Pointer{1, 0});
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(Request(result), nullptr);
  EXPECT_TRUE(Selected().empty());
}

TEST_F(SelectToolTest, TheRubberBandIsSolidForAWindowAndDashedForACrossing) {
  tools::ToolContext context = Context();
  for (const float direction : {1.0f, -1.0f}) {
    SCOPED_TRACE(direction);
    view.ResetOverlay();
    ASSERT_TRUE(tool.OnLeftButtonDown(context, 0, {200, 200}).has_value());
    // A press alone shows no band; it appears once the pointer has moved past the click distance.
    tool.Draw(context);
    EXPECT_TRUE(view.OverlayCommands().empty());
    ASSERT_TRUE(tool.OnPointerMove(context, 0, {200 + 30 * direction, 220}).value().consumed);
    tool.Draw(context);
    ASSERT_EQ(view.OverlayCommands().size(), 1u);
    const auto* band = std::get_if<drawing::OverlayScreenPath>(&view.OverlayCommands().front());
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->kind, drawing::kPathStrip);
    // Style 0 is the solid line of a rightward drag and style 1 the dashed line of a leftward one.
    EXPECT_EQ(band->line_style, direction > 0 ? 0 : 1);
    EXPECT_EQ(band->color, (drawing::OverlayColor{0.15f, 0.15f, 0.15f, 1.0f}));
    // The outline starts at the low corner whichever way the drag went. Leftward, x runs from 200
    // to 170, so low_x is 170 and the corners span 170 to 200. The fifth point repeats the first
    // because a strip does not close itself.
    const float low_x = std::min(200.0f, 200 + 30 * direction);
    const std::vector<Pointer> corners{{low_x, 200}, {low_x + 30, 200}, {low_x + 30, 220}, {low_x, 220}, {low_x, 200}};
    EXPECT_EQ(band->points, corners);
    // Cancel takes the band off the overlay without waiting for a redraw. The Draw that follows
    // shows that the tool has also forgotten the drag and does not bring it back.
    tool.Cancel(context, tools::CancelReason::kEscape);
    EXPECT_TRUE(view.OverlayCommands().empty());
    tool.Draw(context);
    EXPECT_TRUE(view.OverlayCommands().empty());
  }
}

TEST_F(SelectToolTest, AClickOnAPluginItemSelectsThatItemOnly) {
  // The id joins two parts with the ASCII unit separator and must come back unchanged as the
  // view's plugin selection.
  const std::string key = std::string("plugin") + '\x1f' + "marker";
  view.SetPluginPickableItems({viewport::PluginPickableItem{.id = key, .points = {{5, -1, 0}}}});
  SelectOnly({scene.left});
  const ToolResult result = Click({5, -1, 0});
  ASSERT_TRUE(result.has_value());
  // Model elements and plugin items are kept in separate selections, and a plain click replaces
  // both: the left face goes while the item is taken.
  EXPECT_TRUE(Selected().empty());
  EXPECT_EQ(view.GetPluginSelection(), std::vector<std::string>{key});
  const tools::ContextNavigationRequest* request = Request(result);
  ASSERT_NE(request, nullptr);
  EXPECT_TRUE(request->plugin_item_hit);
  EXPECT_FALSE(request->element.has_value());

  // Shift on the selected item removes it; a crossing over it toggles it back.
  ASSERT_TRUE(Click({5, -1, 0}, tools::kShift).has_value());
  EXPECT_TRUE(view.GetPluginSelection().empty());
  // The drag runs from x = 5.5 to 4.5, so it is a crossing. The item was just removed, and
  // toggling therefore selects it again.
  ASSERT_TRUE(DragBetween({5.5, -0.5, 0}, {4.5, -1.5, 0}, tools::kShift).has_value());
  EXPECT_EQ(view.GetPluginSelection(), std::vector<std::string>{key});
}

TEST_F(SelectToolTest, AFailedPickIsAViewportErrorAndChangesNothing) {
  SelectOnly({scene.right});
  // Without queries neither a click nor a rectangle can be picked, so both kinds of gesture reach
  // the error path.
  view.DropQueries();
  for (const bool drag : {false, true}) {
    SCOPED_TRACE(drag);
    const ToolResult result = drag ? DragBetween({-0.5, 1.5, 0}, {1.5, -0.5, 0}) : Click({0.5, 0.5, 0});
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().code, tools::ToolError::kViewport);
    EXPECT_FALSE(result.error().message.empty());
    // Both gestures would replace the selection if they succeeded; the right face survives because
    // a failed pick returns before anything is applied.
    EXPECT_THAT(Selected(), UnorderedElementsAreArray(std::vector<model::DrawingElement>{scene.right}));
  }
}

TEST_F(SelectToolTest, AReleaseWithoutPressOrDocumentChangesNothing) {
  tools::ToolContext context = Context();
  // With no press pending, the release and the move are left unconsumed for others to handle.
  EXPECT_FALSE(tool.OnLeftButtonUp(context, 0, Screen({0.5, 0.5, 0})).value().consumed);
  EXPECT_FALSE(tool.OnPointerMove(context, 0, {1, 1}).value().consumed);
  // Without a document there is nothing to pick from. The press and release are still consumed as
  // a pair, but they select nothing and make no request.
  tools::ToolContext without_document{view, std::nullopt};
  ASSERT_TRUE(tool.OnLeftButtonDown(without_document, 0, Screen({0.5, 0.5, 0})).has_value());
  const ToolResult result = tool.OnLeftButtonUp(without_document, 0, Screen({0.5, 0.5, 0}));
  ASSERT_TRUE(result.has_value());
  EXPECT_TRUE(result->consumed);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(result->request));
  EXPECT_TRUE(Selected().empty());
}

}  // namespace
}  // namespace application::test
