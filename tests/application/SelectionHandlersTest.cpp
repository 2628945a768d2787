/*
 * Sends selection requests through the handlers and checks the resulting selection, the cancels
 * the host receives and the reported outcome. The fixture adds a filled square to the shared
 * scene, so there is a face with known bounding edges to work from. Each test hides or paints
 * elements with Edit, chooses a starting selection, runs an action and reads the selection back. A
 * request that changes the selection cancels with kFocusLost, and one with nothing to do leaves
 * the tool running.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "HandlerFixture.h"
#include "application/selection/SelectableElements.h"
#include "application/selection/SelectionQueries.h"
#include "model/Face.h"
#include "model/Layer.h"
#include "model/Material.h"

namespace application::test {
namespace {

using Elements = std::vector<model::DrawingElement>;

class SelectionHandlersTest : public HandlerTest {
 protected:
  SelectionHandlersTest() {
    auto operation = Model().BeginOperation("Square");
    EXPECT_TRUE(operation.has_value());
    const P3 corners[] = {{40, 0, 0}, {41, 0, 0}, {41, 1, 0}, {40, 1, 0}};
    // The index wraps, so the fourth edge runs from corner 3 back to corner 0 and closes the loop
    // that the fill turns into a face.
    for (int i = 0; i < 4; ++i) {
      const auto inserted =
          Model().GetRootEntities().AddEdge(*operation, corners[i], corners[(i + 1) % 4], std::nullopt, {.fill = true});
      EXPECT_TRUE(inserted.has_value());
      // Keeps the edge for side i at index i, which lets a test hide one chosen side.
      square_edges.push_back(inserted->edges.front());
    }
    // The root must hold exactly one face, or front() below might return something other than the
    // square.
    EXPECT_EQ(Model().GetRootEntities().GetFaces().size(), 1u);
    square = Model().GetRootEntities().GetFaces().front();
    EXPECT_TRUE(operation->Commit().has_value());
  }

  // Runs the edit as one committed operation. An ASSERT that fails inside the callback leaves only
  // the callback, so the commit still takes place.
  void Edit(const std::function<void(const model::ModelOperation&)>& edit) {
    auto operation = Model().BeginOperation("Set up");
    ASSERT_TRUE(operation.has_value());
    edit(*operation);
    ASSERT_TRUE(operation->Commit().has_value());
  }

  // The tests compare this list with the selection element by element, so its order matters as
  // well as its contents. The guide is left out because it is selected only when guides are shown.
  Elements Everything() {
    Elements elements = {scene.a, scene.b, scene.c, scene.group, scene.component};
    elements.insert(elements.end(), square_edges.begin(), square_edges.end());
    elements.push_back(square);
    return elements;
  }

  std::vector<model::Edge> square_edges;
  model::Face square{{}, model::EntityId()};
};

TEST_F(SelectionHandlersTest, SelectAllTakesTheVisibleElementsAndTheGuidesOnlyWhenShown) {
  Edit([&](const model::ModelOperation& operation) {
    // Two ways of being invisible are covered: b is hidden itself, while c is visible but sits on
    // a layer that is switched off.
    ASSERT_TRUE(scene.b.SetHidden(operation, true).has_value());
    const model::Layer off = Model().CreateLayer(operation, "Off", {1, 1, 1, 1}).value();
    ASSERT_TRUE(off.SetVisible(operation, false).has_value());
    ASSERT_TRUE(scene.c.SetLayer(operation, off).has_value());
  });
  // Both kinds of hidden display are on, yet b and c are still expected to be missing: select all
  // goes by the elements' own visibility here.
  host.hidden_display = {.hidden_geometry = true, .hidden_objects = true};
  Elements visible = Everything();
  std::erase(visible, scene.b);
  std::erase(visible, scene.c);

  Do(SelectAllAction{});
  EXPECT_EQ(Selected(), visible);
  EXPECT_TRUE(outcome.changed);
  EXPECT_EQ(host.cancels, std::vector{tools::CancelReason::kFocusLost});

  host.shows_guides = true;
  Do(SelectAllAction{});
  visible.push_back(scene.guide);
  EXPECT_EQ(Selected(), visible);
}

TEST_F(SelectionHandlersTest, InvertingTwiceKeepsTheVisiblePartOfTheFirstSelection) {
  // Nothing is selected at first, so inverting gives everything.
  Do(InvertSelectionAction{});
  EXPECT_EQ(Selected(), Everything());

  Select({scene.group, scene.a, scene.b});
  // b is hidden while it is selected. The first inversion leaves it out because it is invisible,
  // and a and the group because they were selected. The second brings back a and the group only,
  // so b is lost from the selection.
  Edit([&](const model::ModelOperation& operation) { ASSERT_TRUE(scene.b.SetHidden(operation, true).has_value()); });
  Do(InvertSelectionAction{});
  Elements rest = Everything();
  for (const model::DrawingElement& element : Elements{scene.a, scene.b, scene.group}) std::erase(rest, element);
  EXPECT_EQ(Selected(), rest);
  Do(InvertSelectionAction{});
  EXPECT_EQ(Selected(), (Elements{scene.a, scene.group}));
  // Inverting does not report a change of its own.
  EXPECT_FALSE(outcome.changed);
}

TEST_F(SelectionHandlersTest, SelectionRequestsWithNothingToDoLeaveTheToolAlone) {
  model::Model empty;
  const model::InstancePath root = *model::InstancePath::Root(empty);
  OpenDocumentState fresh(std::move(empty), root, {});
  // This context points the first two requests at the empty document but shares the fixture's
  // host, so a cancel caused by either would show in the check below.
  ActionContext context{fresh, outcome, tools::ToolKind::kSelect};
  EXPECT_TRUE(state.Apply(InvertSelectionAction{}, context, host).has_value());
  EXPECT_TRUE(state.Apply(ClearSelectionAction{}, context, host).has_value());
  Select({scene.a});
  // The edges bounding {a} come back as {a} itself, so the selection stays the same and nothing is
  // cancelled.
  Do(SelectRelatedAction{static_cast<uint32_t>(RelatedKind::kBoundingEdges)});
  EXPECT_EQ(Selected(), Elements{scene.a});
  EXPECT_TRUE(host.cancels.empty());

  // The same clear request does cancel once there is something to clear.
  Do(ClearSelectionAction{});
  EXPECT_TRUE(Selected().empty());
  EXPECT_EQ(host.cancels, std::vector{tools::CancelReason::kFocusLost});
}

TEST_F(SelectionHandlersTest, SelectRelatedReplacesTheSelectionWithTheRelatedElements) {
  Edit([&](const model::ModelOperation& operation) {
    // Side 2 is hidden, so the expected edges are sides 0, 1 and 3 unless hidden geometry is
    // displayed.
    ASSERT_TRUE(square_edges[2].SetHidden(operation, true).has_value());
  });
  const Elements visible_edges = {square_edges[0], square_edges[1], square_edges[3]};
  struct Case {
    std::string name;
    Elements selection;
    RelatedKind kind;
    HiddenDisplay display;
    Elements expected;
  };
  const std::vector<Case> cases = {
      {"connected faces of an edge", {square_edges[0]}, RelatedKind::kConnectedFaces, {}, {square}},
      {"connected edges skip the hidden", {square}, RelatedKind::kConnectedEdges, {}, visible_edges},
      {"connected edges with hidden geometry shown",
       {square},
       RelatedKind::kConnectedEdges,
       {.hidden_geometry = true},
       {square_edges.begin(), square_edges.end()}},
      {"bounding edges start with the selection",
       {scene.a, square},
       RelatedKind::kBoundingEdges,
       {},
       {scene.a, square, square_edges[0], square_edges[1], square_edges[3]}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Select(c.selection);
    // The host is shared by all the cases, so its display setting is assigned for each one and
    // cannot carry over from the case before.
    host.hidden_display = c.display;
    Do(SelectRelatedAction{static_cast<uint32_t>(c.kind)});
    Elements sorted_selection = Selected();
    Elements sorted_expected = c.expected;
    // Both lists are sorted by id, so these cases check which elements are selected and not their
    // order.
    const auto by_id = [](const model::Entity& left, const model::Entity& right) {
      return left.GetId() < right.GetId();
    };
    std::ranges::sort(sorted_selection, by_id);
    std::ranges::sort(sorted_expected, by_id);
    EXPECT_EQ(sorted_selection, sorted_expected);
  }
}

TEST_F(SelectionHandlersTest, SameMaterialSelectsWhatIsShownWithASelectedMaterial) {
  Edit([&](const model::ModelOperation& operation) {
    const model::Material red = Model().CreateMaterial(operation, "Red", {1, 0, 0, 1}, std::nullopt).value();
    ASSERT_TRUE(square.SetMaterial(operation, red).has_value());
    ASSERT_TRUE(scene.group.SetMaterial(operation, red).has_value());
    ASSERT_TRUE(scene.component.SetMaterial(operation, red).has_value());
    // The component is red too but hidden, so it should appear only once hidden objects are
    // displayed.
    ASSERT_TRUE(scene.component.SetHidden(operation, true).has_value());
  });
  const SelectRelatedAction same_material{static_cast<uint32_t>(RelatedKind::kSameMaterial)};
  // The selection mixes the red square with a, which was given no material here. Only red elements
  // come back: a brings in nothing and drops out itself.
  Select({square, scene.a});
  Do(same_material);
  EXPECT_EQ(Selected(), (Elements{scene.group, square}));

  host.hidden_display.hidden_objects = true;
  // This run starts from the previous result, the group and the square. Both are red, so the
  // material searched for is the same, and the hidden component makes three.
  Do(same_material);
  EXPECT_EQ(Selected().size(), 3u);
}

TEST_F(SelectionHandlersTest, ChangeAxesNeedsExactlyOneComponent) {
  struct Case {
    std::string name;
    Elements selection;
    document::TaskResult expected;
  };
  const auto refused = std::unexpected(Error(5, "Select one component to change its axes"));
  const std::vector<Case> cases = {
      {"nothing", {}, refused},
      {"a group", {scene.group}, refused},
      {"two", {scene.component, scene.a}, refused},
      {"a component", {scene.component}, std::unexpected(Error(4, "Tool is not registered"))},
  };
  // Three cases fail the check on the selection and never reach the host. The single component
  // passes it, so the host is asked for the tool and its own error is returned. That is why
  // kChangeAxes is recorded once for four runs.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Select(c.selection);
    EXPECT_EQ(Run(ChangeComponentAxesAction{}), c.expected);
  }
  EXPECT_EQ(host.selected_tools, std::vector{tools::ToolKind::kChangeAxes});
  EXPECT_TRUE(host.cancels.empty());
}

}  // namespace
}  // namespace application::test
