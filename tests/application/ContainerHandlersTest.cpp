/*
 * Checks the actions that make groups and components, explode containers and give component
 * placements their own definition. Each test selects elements of the fixture's scene, sends an
 * action, and then looks at the new selection, the undo name and the cancels recorded by the host.
 * Making a component takes two steps: a request stores a proposed name in the state, and a later
 * action either uses a name and clears the proposal or is refused and leaves it there. Requests
 * that change nothing must leave the undo count and the running tool alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HandlerFixture.h"
#include "application/edits/ContainerEdits.h"
#include "model/ComponentDefinition.h"

namespace application::test {
namespace {

using Elements = std::vector<model::DrawingElement>;

class ContainerHandlersTest : public HandlerTest {
 protected:
  // Two more placements of the scene's component, moved along y.
  std::vector<model::ComponentInstance> PlaceTwice() {
    auto operation = Model().BeginOperation("Place");
    EXPECT_TRUE(operation.has_value());
    std::vector<model::ComponentInstance> placed;
    // With the scene's own instance this gives three placements of one definition, a number the
    // Make Unique test relies on.
    for (const double y : {5.0, 10.0}) {
      placed.push_back(
          Model()
              .GetRootEntities()
              .AddInstance(*operation, scene.component.GetDefinition(), cgmath::Affine3<double>::Translation({0, y, 0}))
              .value());
    }
    EXPECT_TRUE(operation->Commit().has_value());
    return placed;
  }
  // Adds an empty definition of that name, as a component made elsewhere would.
  void AddDefinitionNamed(const std::string& name) {
    auto operation = Model().BeginOperation("Define");
    // ASSERT macros return from the function they stand in, which therefore has to return void. A
    // failure here ends this helper but not the test that called it.
    ASSERT_TRUE(operation.has_value());
    // A component is made from existing elements, so an edge is added first. Its x is 50 plus the
    // undo count, for example 53 after three steps, so it shifts from call to call as each commit
    // adds a step.
    const model::DrawingElement edge[] = {
        HandlerScene::AddEdge(*operation, Model().GetRootEntities(), {50.0 + Model().GetUndoCount(), 0, 0})};
    ASSERT_TRUE(Model().GetRootEntities().MakeComponent(*operation, edge, name).has_value());
    ASSERT_TRUE(operation->Commit().has_value());
  }
  std::optional<model::ComponentInstance> SelectedInstance() {
    // The size is tested first, so the first element is never read from an empty selection. More
    // than one element, or one of another type, also gives an empty result.
    if (Selected().size() != 1 || Selected()[0].GetType() != model::EntityType::kComponentInstance) return {};
    return model::ComponentInstance(Selected()[0].GetState(), Selected()[0].GetId());
  }
};

TEST_F(ContainerHandlersTest, MakeGroupSelectsExactlyTheNewGroup) {
  Select({scene.a, scene.b});
  Do(MakeGroupAction{});

  ASSERT_EQ(Selected().size(), 1u);
  EXPECT_EQ(Selected()[0].GetType(), model::EntityType::kGroup);
  const model::Group group(Selected()[0].GetState(), Selected()[0].GetId());
  EXPECT_EQ(group.GetDefinition().GetEntities().GetEdges().size(), 2u);
  // Together with the two edges found in the group's definition, this shows that grouping takes
  // the elements out of the root instead of copying them.
  EXPECT_FALSE(Model().GetRootEntities().Contains(scene.a));
  EXPECT_EQ(Model().GetUndoName(), "Make Group");
  EXPECT_EQ(host.cancels, std::vector{tools::CancelReason::kHistory});
  EXPECT_TRUE(outcome.model_changed);
}

TEST_F(ContainerHandlersTest, ContainerCommandsOnAnEmptySelectionDoNothingAndOutsideTheContextFail) {
  const std::vector<SessionAction> actions = {MakeGroupAction{}, ExplodeSelectionAction{}, MakeUniqueAction{}};
  const uint64_t undo_count = Model().GetUndoCount();
  for (const SessionAction& action : actions) Do(action);
  EXPECT_TRUE(host.cancels.empty());

  Select({scene.group});
  // The path is set directly so that the root's group stays selected while the context lies inside
  // it.
  document.context.path = GroupPath();
  for (const SessionAction& action : actions) {
    EXPECT_EQ(Run(action), std::unexpected(Error(5, "Selection is outside the active drawing context")));
  }
  EXPECT_EQ(Model().GetUndoCount(), undo_count);
  EXPECT_TRUE(host.cancels.empty());
}

TEST_F(ContainerHandlersTest, ExplodeSelectsTheOtherElementsThenTheGroupsFormerContents) {
  Select({scene.a, scene.group, scene.b});
  Do(ExplodeSelectionAction{});

  EXPECT_FALSE(scene.group.IsValid());
  ASSERT_EQ(Selected().size(), 3u);
  // The plain edges keep their relative order although the group stood between them, and what the
  // group released comes after both.
  EXPECT_EQ(Selected()[0], scene.a);
  EXPECT_EQ(Selected()[1], scene.b);
  const model::Edge released(Selected()[2].GetState(), Selected()[2].GetId());
  EXPECT_EQ(released.GetStart().GetPosition(), (P3{10, 0, 0}));
  EXPECT_EQ(Model().GetUndoName(), "Explode");
  EXPECT_TRUE(outcome.model_changed);
}

TEST_F(ContainerHandlersTest, ExplodeWithOnlyEdgesSelectedDoesNothing) {
  Select({scene.a, scene.b});
  // Edges have nothing to explode. That counts as success, but it must add no undo step, cancel no
  // tool and leave the selection as it is.
  const uint64_t undo_count = Model().GetUndoCount();
  Do(ExplodeSelectionAction{});
  EXPECT_EQ(Model().GetUndoCount(), undo_count);
  EXPECT_TRUE(host.cancels.empty());
  EXPECT_EQ(Selected(), (Elements{scene.a, scene.b}));
}

TEST_F(ContainerHandlersTest, MakeUniqueGivesTheSelectedPlacementsTheirOwnDefinition) {
  const std::vector<model::ComponentInstance> placed = PlaceTwice();
  // All three placements are selected, so no unselected one shares the definition and there is
  // nothing to separate from. The action therefore adds no undo step.
  Select({scene.component, placed[0], placed[1]});
  const uint64_t undo_count = Model().GetUndoCount();
  Do(MakeUniqueAction{});
  EXPECT_EQ(Model().GetUndoCount(), undo_count);

  Select({placed[0], placed[1]});
  Do(MakeUniqueAction{});
  EXPECT_EQ(Model().GetUndoName(), "Make Unique");
  // The two selected placements move together to one new definition rather than getting one each,
  // while the unselected instance keeps the old one.
  EXPECT_EQ(placed[0].GetDefinition(), placed[1].GetDefinition());
  EXPECT_NE(placed[0].GetDefinition(), scene.component.GetDefinition());
  EXPECT_EQ(Selected(), (Elements{placed[0], placed[1]}));
  EXPECT_TRUE(outcome.model_changed);
}

TEST_F(ContainerHandlersTest, RequestingAComponentProposesTheFirstFreeDefaultName) {
  // With nothing selected the request is ignored: no name is proposed and the running tool is not
  // cancelled.
  Do(RequestMakeComponentAction{});
  EXPECT_FALSE(state.pending_component_name.has_value());
  EXPECT_TRUE(host.cancels.empty());

  Select({scene.a});
  Do(RequestMakeComponentAction{});
  EXPECT_EQ(state.pending_component_name, "Component#1");
  // The running tool is already cancelled when the name is requested, before the model is edited.
  EXPECT_EQ(host.cancels, std::vector{tools::CancelReason::kHistory});
  EXPECT_TRUE(outcome.changed);

  Do(CancelMakeComponentAction{});
  EXPECT_FALSE(state.pending_component_name.has_value());

  // Names are compared with case, so "component#1" does not occupy "Component#1". Once the exact
  // names with 1 and 2 are taken, the first free number is 3.
  AddDefinitionNamed("component#1");
  EXPECT_EQ(DefaultComponentName(Model()), "Component#1");
  AddDefinitionNamed("Component#1");
  AddDefinitionNamed("Component#2");
  EXPECT_EQ(DefaultComponentName(Model()), "Component#3");
}

TEST_F(ContainerHandlersTest, MakeComponentTrimsTheNameAndSelectsTheNewInstance) {
  Select({scene.a, scene.b});
  // Setting the proposal directly skips the request and its cancel, so the single cancel expected
  // below belongs to making the component.
  state.pending_component_name = "Component#1";
  // Spaces, tabs and line ends are stripped on both sides, which leaves "Chair".
  Do(MakeComponentAction{.name = " \tChair\r\n "});

  const std::optional<model::ComponentInstance> made = SelectedInstance();
  ASSERT_TRUE(made.has_value());
  EXPECT_EQ(made->GetDefinition().GetName(), "Chair");
  EXPECT_FALSE(state.pending_component_name.has_value());
  EXPECT_EQ(Model().GetUndoName(), "Make Component");
  EXPECT_EQ(host.cancels, std::vector{tools::CancelReason::kHistory});
  EXPECT_TRUE(outcome.model_changed);
}

TEST_F(ContainerHandlersTest, RefusedComponentNamesKeepTheDialogOpen) {
  struct Case {
    std::string name;
    Elements selection;
    std::string message;
  };
  // The first case has a usable name, so only the empty selection can cause the refusal. A name of
  // nothing but blanks counts as empty, and " Part " clashes with an existing name only because it
  // is trimmed before the comparison.
  const std::vector<Case> cases = {
      {"Chair", {}, "Select geometry to make a component"},
      {" \t ", {scene.a}, "Enter a component name"},
      {"", {scene.a}, "Enter a component name"},
      {" Part ", {scene.a}, "A component with that name already exists"},
  };
  const uint64_t undo_count = Model().GetUndoCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Select(c.selection);
    state.pending_component_name = "Component#1";
    EXPECT_EQ(Run(MakeComponentAction{.name = c.name}), std::unexpected(Error(5, c.message)));
    // A refusal keeps the proposal as it was, and the typed name does not replace it.
    EXPECT_EQ(state.pending_component_name, "Component#1");
  }
  EXPECT_EQ(Model().GetUndoCount(), undo_count);
  EXPECT_TRUE(host.cancels.empty());
}

}  // namespace
}  // namespace application::test
