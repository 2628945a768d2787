/*
 * Drives the outliner panel with simulated mouse input and checks the actions it appends. The
 * fixture builds a small model of nested groups and draws the panel once, since the click
 * positions are taken from the tree window that a drawn frame leaves behind. A click runs through
 * ClickAt into DrawPanel, which hands the panel the presentation state and one action list. The
 * actions are compared and not applied, so the state changes just where a test writes it.
 */
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "GuiFixture.h"
#include "WidgetHarness.h"
#include "application/presentation/PresentationState.h"
#include "detail/OutlinerPanel.h"
#include "model/ComponentDefinition.h"
#include "model/Group.h"
#include "model/Model.h"
#include "model/ModelBuilder.h"
#include "tools/Selection.h"

namespace gui_test {
namespace {

using application::Action;

// Root: the group "a" holding the group "c", then the group "b".
class OutlinerPanelTest : public WidgetHarness {
 protected:
  void SetUp() override {
    WidgetHarness::SetUp();
    model::ModelBuilder builder;
    const model::ComponentDefinition c_definition = builder.AddComponentDefinition("c");
    const model::ComponentDefinition a_definition = builder.AddComponentDefinition("a");
    // Placed among the entities of the definition of "a", not at the root, so "c" has a row only
    // once "a" is opened.
    c_ = builder.AddGroup(a_definition.GetEntities(), "c", c_definition, {}, std::nullopt, false);
    a_ = builder.AddGroup(builder.RootEntities(), "a", a_definition, {}, std::nullopt, false);
    b_ = builder.AddGroup(builder.RootEntities(), "b", builder.AddComponentDefinition("b"), {}, std::nullopt, false);
    auto built = builder.Build();
    // A failed assertion leaves SetUp here, before the empty result would be dereferenced.
    ASSERT_TRUE(built.has_value());
    model_ = std::move(*built);
    presentation_.model_serial = 1;
    // Root() reads model_, so this state can be made only after the built model has been moved in.
    presentation_.outliner_state = {
        .root_path = Root(), .selection = std::make_shared<const tools::Selection>(Root()), .editable = true};
    // Creates the tree window that Origin() looks up; without it the click helpers would report
    // "no tree".
    Draw();
  }

  model::InstancePath Root() const { return *model::InstancePath::Root(model_); }
  // The tests pass a_ and b_, which sit directly under the root, so one Append gives the whole
  // path.
  model::InstancePath To(const model::Group& group) const { return *Root().Append(group); }

  void DrawPanel(std::vector<Action>& actions) {
    panel_.DrawContent(presentation_.outliner_state, presentation_.edit_path_label,
                       gui::detail::ShownModelOf(presentation_), actions);
  }
  std::vector<Action> Draw() {
    std::vector<Action> actions;
    Frame([&] { DrawPanel(actions); });
    return actions;
  }
  // A click drawn over two frames; the actions of both.
  std::vector<Action> ClickAt(ImVec2 at, int button = 0) {
    std::vector<Action> actions;
    Click(
        at, [&] { DrawPanel(actions); }, button);
    return actions;
  }

  // ImGui names a child window after its parent, a slash, its own id and a hash, so the tree is
  // found by the middle part of its name.
  static ImVec2 Origin() {
    for (const ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
      if (std::string_view(window->Name).find("/Hierarchy_") != std::string_view::npos) return window->Pos;
    }
    // This marks the test as failed but does not leave the function, so a position still has to be
    // returned.
    ADD_FAILURE() << "no tree";
    return {};
  }
  // The step from one row to the next: with a font size of 13 it is 20 pixels, and Label(2) lies
  // 45 below the origin.
  static float Pitch() { return ImGui::GetFontSize() + 6.0f + 1.0f; }
  // The row's label, well right of its eye, arrow and icon.
  static ImVec2 Label(int row) { return {Origin().x + 120.0f, Origin().y + Pitch() * static_cast<float>(row) + 5}; }
  static ImVec2 Eye(int row) { return {Origin().x + 4.0f, Label(row).y}; }
  static ImVec2 Arrow(int row) {
    const ImGuiStyle& style = ImGui::GetStyle();
    // The space left of the arrow's own frame. With a padding of 4, a font size of 13 and a
    // spacing of 8 it is 29, which puts the middle of the arrow at 39.5.
    const float tree = 2.0f * style.FramePadding.x + ImGui::GetFontSize() + style.ItemSpacing.x;
    return {Origin().x + tree + style.FramePadding.x + ImGui::GetFontSize() / 2.0f, Label(row).y};
  }

  model::Model model_;
  // Placeholders until SetUp assigns the built groups. b_ and c_ copy a_, so a_ has to come first.
  model::Group a_{{}, model::EntityId()}, b_ = a_, c_ = a_;
  application::PresentationState presentation_;
  gui::detail::ImOutliner panel_;
};

TEST_F(OutlinerPanelTest, AClickSelectsWithItsModifiersAndADoubleClickEnters) {
  struct Case {
    bool ctrl;
    bool shift;
    application::OutlinerSelectionMode mode;
  };
  const Case cases[] = {
      {false, false, application::OutlinerSelectionMode::kReplace},
      {true, false, application::OutlinerSelectionMode::kAdd},
      {false, true, application::OutlinerSelectionMode::kToggle},
      {true, true, application::OutlinerSelectionMode::kRemove},
  };
  for (const Case& c : cases) {
    SetModifiers(c.ctrl, c.shift);
    // Past the double-click time, so that every case starts with a single click.
    for (int frame = 0; frame < 30; ++frame) Draw();
    // With "a" closed the rows are "a" and "b", so row 1 is "b".
    const auto selected = ActionsOf<application::SelectOutlinerItemAction>(ClickAt(Label(1)));
    ASSERT_EQ(selected.size(), 1u) << c.ctrl << c.shift;
    EXPECT_EQ(selected[0].item, To(b_));
    EXPECT_EQ(selected[0].mode, c.mode);
  }

  // The modifiers of the last case would otherwise still hold and change the mode of the next
  // clicks.
  SetModifiers(false, false);
  for (int frame = 0; frame < 30; ++frame) Draw();
  std::vector<Action> actions = ClickAt(Label(0));
  // No idle frames in between: the second click has to fall within the double-click time of the
  // first.
  for (Action& action : ClickAt(Label(0))) actions.push_back(std::move(action));
  // Exactly two, so the second click enters the group without selecting it once more.
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<application::SelectOutlinerItemAction>(actions[0]));
  ASSERT_TRUE(std::holds_alternative<application::EnterContextAction>(actions[1]));
  EXPECT_EQ(std::get<application::EnterContextAction>(actions[1]).path, To(a_));
}

TEST_F(OutlinerPanelTest, TheArrowOpensARowWithoutSelectingAndTheEyeHidesIt) {
  // The list is not filtered here: opening a row must append no action of any kind.
  EXPECT_TRUE(ClickAt(Arrow(0)).empty());
  Draw();
  // The opened row shows its group below it, so "b" moves down a row.
  for (int frame = 0; frame < 30; ++frame) Draw();
  const auto selected = ActionsOf<application::SelectOutlinerItemAction>(ClickAt(Label(2)));
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_EQ(selected[0].item, To(b_));

  // Row 0 is still "a", because an opened row pushes down just the rows below it.
  const auto hidden = ActionsOf<application::SetHiddenAction>(ClickAt(Eye(0)));
  ASSERT_EQ(hidden.size(), 1u);
  EXPECT_EQ(hidden[0].element, To(a_));
  EXPECT_TRUE(hidden[0].hidden);
}

TEST_F(OutlinerPanelTest, ARightClickAsksForTheMenuAndEmptySpaceClearsTheSelectionButNotWithShift) {
  const ImVec2 at = Label(1);
  const auto menus = ActionsOf<application::OpenOutlinerMenuAction>(ClickAt(at, 1));
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].item, To(b_));
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(menus[0].position, (cgmath::Point2<float>{at.x, at.y}));

  // Straight from a row to the empty space, pressed in the frame the pointer arrives.
  for (int frame = 0; frame < 30; ++frame) Draw();
  MoveMouse(Label(0));
  Draw();
  // Eight steps below row 0, far past the two rows of the closed tree.
  EXPECT_EQ(ActionsOf<application::ClearSelectionAction>(ClickAt({Label(0).x, Label(0).y + 8 * Pitch()})).size(), 1u);

  SetModifiers(false, true);
  EXPECT_TRUE(ClickAt({Label(0).x, Label(0).y + 8 * Pitch()}).empty()) << "Shift keeps the selection";
}

TEST_F(OutlinerPanelTest, NothingIsAskedWhileTheDocumentCannotBeEdited) {
  presentation_.outliner_state.editable = false;
  Draw();
  // A row, its eye and the empty space, each with the left and then the right button, cover the
  // requests that the tests above get while editing is on.
  for (const ImVec2 at : {Label(0), Eye(0), ImVec2{Label(0).x, Label(0).y + 8 * Pitch()}}) {
    EXPECT_TRUE(ClickAt(at).empty());
    EXPECT_TRUE(ClickAt(at, 1).empty());
  }
}

}  // namespace
}  // namespace gui_test
