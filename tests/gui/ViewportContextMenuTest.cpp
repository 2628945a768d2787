/*
 * Checks the viewport's context menu on two levels. The entry tests build the list of entries from
 * a presentation and compare it as one line of text, or run an entry and look at the actions it
 * queued. The frame tests draw the interface and follow the popup from the request in the
 * presentation to the action that answers it: either the chosen command or a dismissal. A request
 * is told apart from the one before it by its serial.
 */
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "GuiFixture.h"
#include "application/commands/FileCommands.h"
#include "application/commands/ToolCommands.h"
#include "detail/ViewportContextMenu.h"
#include "model/Model.h"

namespace gui_test {
namespace {

using application::PresentationState;

// Labels with "-" for separators, submenus with their children in brackets.
std::string Outline(const std::vector<gui::MenuEntry>& entries) {
  // Separators are joined like labels, so a stray one at the start, at the end or next to another
  // would show up in the comparison.
  std::string text;
  for (const gui::MenuEntry& entry : entries) {
    if (!text.empty()) text += ", ";
    if (entry.kind == gui::MenuEntry::Kind::kSeparator) {
      text += "-";
    } else {
      text += entry.label;
      // An entry without a check state and one that is unchecked read the same.
      if (entry.checked.value_or(false)) text += " (on)";
      if (entry.kind == gui::MenuEntry::Kind::kSubmenu) text += " [" + Outline(entry.children) + "]";
    }
  }
  return text;
}

// Works on its own copy, so the caller's presentation keeps its state. The click in
// AChoiceSendsItsActionAndNoDismissal relies on the position set here.
PresentationState WithMenu(PresentationState presentation, uint64_t serial = 1) {
  presentation.context_menu = application::ContextMenuPresentation{.serial = serial, .position = {300, 200}};
  return presentation;
}

TEST(ViewportContextEntriesTest, EntriesFollowThePresentation) {
  using Setup = void (*)(PresentationState&);
  struct Case {
    const char* name;
    // A plain function pointer, so the setups cannot capture anything; whatever they need they
    // make themselves.
    Setup setup;
    const char* outline;
  };
  const Case cases[] = {
      {"nothing applies", [](PresentationState&) {}, ""},
      {"undo and redo",
       [](PresentationState& p) {
         // No redo_name is given, so the expected label ends with the space that would come before
         // the name.
         p.can_undo = true;
         p.undo_name = "Line";
         p.can_redo = true;
       },
       "Undo Line, Redo "},
      {"a selected group",
       [](PresentationState& p) {
         p.has_selection = p.has_selection_bounds = p.can_make_component = p.can_explode = true;
         p.context_menu->can_hide = true;
         // Static so that the model behind the path still exists after the setup returns, when the
         // entries are built.
         static const model::Model model;
         p.context_menu->enter_path = *model::InstancePath::Root(model);
         p.context_menu->enter_label = "Edit Group";
       },
       "Properties, Zoom Selection, -, Erase, Cut, Copy, -, Hide, -, Make Component..., Explode, -, Edit Group, "
       "Deselect All, Invert Selection"},
      {"one section plane, inside a component",
       [](PresentationState& p) {
         // The selection has no bounds here, so Zoom Selection is missing. The label for closing
         // the component is shown as given.
         p.has_selection = true;
         p.context_menu->section_plane_selected = p.context_menu->section_plane_active = true;
         p.context_menu->close_label = "Close Component";
       },
       "Properties, -, Erase, Cut, Copy, -, Active Cut (on), Reverse, Align View, -, Close Component, Deselect All, "
       "Invert Selection"},
      {"plugin items only, a clipboard and hidden elements",
       [](PresentationState& p) {
         // A selection made up only of plugin items can be erased but offers no Cut, Copy or
         // Properties.
         p.has_plugin_selection = p.can_paste = true;
         p.context_menu->can_unhide_last = p.context_menu->can_unhide_all = true;
       },
       "Erase, Paste, Paste in Place, -, Unhide Last, Unhide All, -, Deselect All, Invert Selection"},
      {"edges to work on",
       [](PresentationState& p) {
         // No selection flag is set, so the groups for erasing and deselecting stay away, and with
         // them their separators.
         p.can_soften = p.can_unsoften = p.can_intersect = p.can_divide = p.select_related_connected = true;
       },
       "Divide..., Soften/Smooth Edges, Unsoften Edges, Intersect Faces [With Model, With Selection, With Context], -, "
       "Select [All "
       "Connected, Connected Edges, Connected Faces]"},
      {"two solids", [](PresentationState& p) { p.can_outer_shell = p.can_union = p.can_subtract = true; },
       "Combine Solids [Union, Subtract, Intersect, Trim, Split, Outer Shell]"},
  };
  // Left empty: which entries appear and how they are labeled does not depend on the commands
  // registered.
  application::CommandRegistry registry;
  // An entry that opens a window appears only if its callback is set, so all three are filled in
  // to let the outlines include them.
  const gui::detail::ContextMenuCallbacks callbacks{
      .open_divide = [] {}, .open_soften_edges = [] {}, .open_properties = [] {}};
  for (const Case& c : cases) {
    PresentationState presentation = WithMenu(EditablePresentation());
    // Cleared before the setup runs, so that undo shows only in the case that asks for it.
    presentation.can_undo = false;
    c.setup(presentation);
    std::vector<application::Action> actions;
    EXPECT_EQ(Outline(gui::detail::BuildViewportContextEntries(presentation, registry, callbacks, actions)), c.outline)
        << c.name;
  }
}

TEST(ViewportContextEntriesTest, EntriesRunTheirCommandsWithoutTheirChecks) {
  application::CommandRegistry registry;
  application::RegisterFileCommands(registry);
  PresentationState presentation = WithMenu(EditablePresentation());
  presentation.has_selection = true;
  presentation.editable = false;  // the command would refuse; the menu only offers what applies
  // The entries append to this list when they run, so it must outlive them.
  std::vector<application::Action> actions;
  const auto entries = gui::detail::BuildViewportContextEntries(presentation, registry, {}, actions);
  // Without a callback for the properties window the list starts with Erase, which puts Cut
  // second. The assertion guards the index before the entry is run.
  ASSERT_EQ(entries[1].label, "Cut");
  entries[1].action();
  EXPECT_EQ(ActionsOf<application::CutAction>(actions).size(), 1u);
  // No entry that opens a window without the window to open.
  presentation.can_divide = presentation.can_soften = true;
  const std::string outline = Outline(gui::detail::BuildViewportContextEntries(presentation, registry, {}, actions));
  EXPECT_EQ(outline.find("Divide"), std::string::npos);
  EXPECT_EQ(outline.find("Soften"), std::string::npos);
  EXPECT_EQ(outline.find("Properties"), std::string::npos);
}

// Of the four commands two may appear. "hidden" does not ask for the menu, and the plugin "broken"
// has an error. "Anywhere" is not limited to selections, yet it too needs one to be listed here.
TEST(ViewportContextEntriesTest, PluginCommandsAskingForTheMenuShowWithASelection) {
  PresentationState presentation = WithMenu(EditablePresentation());
  presentation.can_undo = false;
  presentation.plugins = {
      {.id = "face-area",
       .name = "Face Area",
       .commands = {{.id = "total", .title = "Total Face Area", .selection_only = true, .context_menu = true},
                    {.id = "hidden", .title = "Not In Menu"}}},
      {.id = "broken",
       .name = "Broken",
       .error = "failed",
       .commands = {{.id = "x", .title = "X", .context_menu = true}}},
      {.id = "any", .name = "Any", .commands = {{.id = "any", .title = "Anywhere", .context_menu = true}}}};
  application::CommandRegistry registry;
  // The plugins' commands have to be in the registry before their entries can run them.
  application::SyncToolAndPluginCommands(registry, presentation);
  std::vector<application::Action> actions;

  EXPECT_EQ(Outline(gui::detail::BuildViewportContextEntries(presentation, registry, {}, actions)), "")
      << "nothing without a selection";
  presentation.has_selection = true;
  const auto entries = gui::detail::BuildViewportContextEntries(presentation, registry, {}, actions);
  EXPECT_EQ(Outline(entries), "Erase, Cut, Copy, -, Deselect All, Invert Selection, -, Total Face Area, Anywhere");
  // The plugin entries come last, so the one before the end is "Total Face Area".
  entries[entries.size() - 2].action();
  const auto runs = ActionsOf<application::RunPluginCommandAction>(actions);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].plugin_id, "face-area");
  EXPECT_EQ(runs[0].command_id, "total");

  // With exporting disabled the plugin's entry goes away, even though the selection is still
  // there.
  presentation.export_enabled = false;
  EXPECT_EQ(Outline(gui::detail::BuildViewportContextEntries(presentation, registry, {}, actions)).find("Total"),
            std::string::npos);
}

class ViewportContextMenuTest : public GuiTest {
 protected:
  // Looks at ImGui's internal stack and so counts any open popup, not just this menu.
  static bool PopupOpen() { return !ImGui::GetCurrentContext()->OpenPopupStack.empty(); }
};

TEST_F(ViewportContextMenuTest, OpensOncePerSerialAndDismissesWhenClosedWithoutAChoice) {
  PresentationState presentation = WithMenu(EditablePresentation());
  presentation.has_selection = true;
  Frame(EditablePresentation());
  EXPECT_TRUE(Frame(presentation).empty());
  EXPECT_TRUE(PopupOpen());
  // The key stays down while the next frame is drawn, so that this frame sees it pressed and
  // closes the menu.
  Key(GLFW_KEY_ESCAPE);
  const auto closed = Frame(presentation);
  KeyUp(GLFW_KEY_ESCAPE);
  EXPECT_FALSE(PopupOpen());
  EXPECT_EQ(ActionsOf<application::DismissContextMenuAction>(closed).size(), 1u);
  // The same request stays until the session applies the dismissal; it does not open the menu again.
  EXPECT_TRUE(ActionsOf<application::DismissContextMenuAction>(Frame(presentation)).empty());
  EXPECT_FALSE(PopupOpen());
  // Only the serial differs from the request already answered, and that is enough to open the menu
  // again.
  Frame(WithMenu(presentation, 2));
  EXPECT_TRUE(PopupOpen());
}

TEST_F(ViewportContextMenuTest, AChoiceSendsItsActionAndNoDismissal) {
  PresentationState presentation = WithMenu(EditablePresentation());
  presentation.can_undo = false;
  // The label for closing the group supplies the menu's first row, which is the one clicked below.
  presentation.context_menu->close_label = "Close Group";
  Frame(EditablePresentation());
  Frame(presentation);
  // A popup sizes itself unseen in its first frame.
  Frame(presentation);
  ASSERT_TRUE(PopupOpen());
  WritePng(std::filesystem::path(GUI_TEST_OUTPUT_DIR) / "context_menu.png");
  // The first row of the menu opened at (300, 200).
  Click(300 + ImGui::GetStyle().WindowPadding.x + 10,
        200 + ImGui::GetStyle().WindowPadding.y + ImGui::GetFontSize() * 0.5f);
  // The choice may arrive in a frame after the click, so the actions are gathered until the
  // interface has settled.
  const std::vector<application::Action> actions = Settle(presentation);
  EXPECT_EQ(ActionsOf<application::LeaveContextAction>(actions).size(), 1u);
  EXPECT_TRUE(ActionsOf<application::DismissContextMenuAction>(actions).empty());
  EXPECT_FALSE(PopupOpen());
}

// With nothing to show, the dismissal goes out in the very frame that brings the request, so the
// request is answered without any input.
TEST_F(ViewportContextMenuTest, AMenuWithoutEntriesClosesAtOnceAndIsDismissed) {
  PresentationState presentation = WithMenu(EditablePresentation());
  presentation.can_undo = false;
  Frame(EditablePresentation());
  EXPECT_EQ(ActionsOf<application::DismissContextMenuAction>(Frame(presentation)).size(), 1u);
  EXPECT_FALSE(PopupOpen());
}

// The selection alone would supply entries, so it is the editable flag that keeps the menu shut.
// BuildViewportContextEntries does not look at that flag, as the Cut test shows.
TEST_F(ViewportContextMenuTest, NoMenuWithoutEditing) {
  PresentationState presentation = WithMenu(EditablePresentation());
  presentation.editable = false;
  presentation.has_selection = true;
  Frame(presentation);
  EXPECT_FALSE(PopupOpen());
}

}  // namespace
}  // namespace gui_test
