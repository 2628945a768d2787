// The plugins' surfaces as windows, sections and menu entries, the modal dialogs' nesting, and the install question
// of the Extensions window, each through the actions they append.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "HeadlessImGuiTest.h"
#include "application/presentation/PresentationState.h"
#include "detail/ExtensionsWindow.h"
#include "gui/PluginSurfaces.h"

namespace gui {
namespace {

using extensions::SurfaceEntry;
using extensions::SurfaceKind;
using plugincontract::PluginWidget;
using plugincontract::WidgetKind;

// Makes a surface of the plugin "dials" with one button. The id ends up in the window name after
// "###", as in "Title###plugin:dials/a", which the tests use to find windows.
SurfaceEntry Surface(std::string id, SurfaceKind kind, bool open = true) {
  SurfaceEntry surface{
      .plugin_id = "dials", .generation = 7, .surface_id = std::move(id), .title = "Title", .kind = kind, .open = open};
  surface.widgets = std::make_shared<const plugincontract::PluginWidgetList>(
      plugincontract::PluginWidgetList{{.kind = WidgetKind::kButton, .key = "/go", .label = "Go"}});
  return surface;
}

// Keeps the requests in their order and drops actions of other types, so an empty result says only
// that no opening or closing was asked for.
std::vector<application::SetPluginSurfaceOpenAction> OpenRequests(const std::vector<application::Action>& actions) {
  std::vector<application::SetPluginSurfaceOpenAction> requests;
  for (const application::Action& action : actions) {
    if (const auto* request = std::get_if<application::SetPluginSurfaceOpenAction>(&action))
      requests.push_back(*request);
  }
  return requests;
}

// Each test fills the presentation, draws frames and reads the actions. Nothing applies them, so a
// surface that asked to close stays listed until the test takes it out.
class PluginSurfacesTest : public gui_test::HeadlessImGuiTest {
 protected:
  std::vector<application::Action> Windows(int key = -1) {
    return Frame([&](std::vector<application::Action>& actions) { DrawPluginWindows(dialogs, presentation, actions); },
                 key);
  }
  // ImGui lists the outermost popup first. A popup that was opened but not yet begun has no
  // window; its "(none)" keeps the levels in place.
  std::vector<std::string> OpenPopupNames() const {
    std::vector<std::string> names;
    for (const ImGuiPopupData& popup : ImGui::GetCurrentContext()->OpenPopupStack) {
      names.push_back(popup.Window != nullptr ? popup.Window->Name : "(none)");
    }
    return names;
  }
  // The renderer's own record of the nesting, to be compared with the popups ImGui really has
  // open.
  std::vector<std::string> StackNames() const {
    std::vector<std::string> names;
    for (const PluginDialogLevel& level : dialogs) names.push_back(level.window_name);
    return names;
  }

  application::PresentationState presentation;
  // Lives across frames: DrawPluginWindows compares it with the surfaces of the next frame.
  PluginDialogStack dialogs;
  // Looks the key up in the current ImGui context, so it can be called only while one exists.
  static int Escape() { return ImGui::GetIO().KeyMap[ImGuiKey_Escape]; }
};

TEST_F(PluginSurfacesTest, TheWindowMenuListsEachPanelUnderItsCurrentTitle) {
  // Four surfaces but two entries: the dialog and the section are left out, while the closed panel
  // is listed so that it can be opened.
  presentation.plugin_surfaces = {Surface("a", SurfaceKind::kPanel, false), Surface("d", SurfaceKind::kDialog),
                                  Surface("b", SurfaceKind::kPanel, true),
                                  Surface("s", SurfaceKind::kPropertiesSection)};
  // Index 2 is the panel "b". Its label takes the new title, and the part after "###" stays.
  presentation.plugin_surfaces[2].title = "Renamed";
  std::vector<application::Action> actions;
  std::vector<MenuEntry> entries = GetPluginPanelEntries(presentation, actions);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].label, "Title###plugin:dials/a");
  EXPECT_EQ(entries[1].label, "Renamed###plugin:dials/b");
  EXPECT_EQ(entries[0].checked, false);
  EXPECT_EQ(entries[1].checked, true);
  // An entry asks for the opposite of the state it was made from: "a" is closed and asks to open,
  // "b" is open and asks to close.
  entries[0].action();
  entries[1].action();
  const auto requests = OpenRequests(actions);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].surface_id, "a");
  EXPECT_TRUE(requests[0].open);
  EXPECT_EQ(requests[1].surface_id, "b");
  EXPECT_FALSE(requests[1].open);
}

TEST_F(PluginSurfacesTest, ChangesReachTheActionsWithTheirSurfaceAndWidget) {
  const SurfaceEntry surface = Surface("p", SurfaceKind::kPanel);
  ImVec2 button;
  const auto draw = [&](std::vector<application::Action>& actions) {
    ImGui::SetNextWindowPos({0, 0});
    ImGui::Begin("host", nullptr, ImGuiWindowFlags_NoDecoration);
    DrawPluginSurface(surface, presentation.units, actions);
    // The rectangle of the last item drawn, which is the surface's one button.
    button = ImGui::GetItemRectMin();
    ImGui::End();
  };
  // The first frame only finds out where the button is; the pointer can be placed after it.
  Frame(draw);
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = {button.x + 4, button.y + 4};
  // One frame to hover, one to press and one to release, since an ImGui button reports its click
  // on release by default. Input written to io counts from the next frame on.
  Frame(draw);
  io.MouseDown[0] = true;
  Frame(draw);
  io.MouseDown[0] = false;
  const std::vector<application::Action> actions = Frame(draw);
  ASSERT_EQ(actions.size(), 1u);
  const auto& input = std::get<application::PluginUiInputAction>(actions[0]);
  // The action names the plugin, the surface and the generation 7 that Surface() gave it.
  EXPECT_EQ(input.surface, (extensions::SurfaceRef{"dials", "p", 7}));
  EXPECT_EQ(input.change.key, "/go");
  EXPECT_EQ(input.change.value, extensions::WidgetValue(true));
  // Any group but zero will do; the test does not fix its number.
  EXPECT_NE(input.change.edit_group, 0u);
}

TEST_F(PluginSurfacesTest, PanelsAndDialogsOpenAtTheirSizesAndEscapeClosesOnlyADialog) {
  presentation.plugin_surfaces = {Surface("panel", SurfaceKind::kPanel)};
  Windows();
  const ImGuiWindow* panel = ImGui::FindWindowByName("Title###plugin:dials/panel");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->Size.x, 320);
  EXPECT_EQ(panel->Size.y, 420);
  Windows();
  // Escape gives no request for a panel, unlike for the dialog below.
  EXPECT_TRUE(OpenRequests(Windows(Escape())).empty());

  // A new title keeps the window.
  presentation.plugin_surfaces[0].title = "Other";
  Windows();
  // ImGui takes the id of a window from "###" onwards, so both titles lead to the same window, and
  // comparing the pointers proves that no second one was made.
  EXPECT_EQ(ImGui::FindWindowByName("Other###plugin:dials/panel"), panel);

  presentation.plugin_surfaces = {Surface("dialog", SurfaceKind::kDialog)};
  // Gives the dialog a few frames to reach its size before the width is compared with its limits
  // of 280 and 480.
  for (int frame = 0; frame < 3; ++frame) Windows();
  const ImGuiWindow* dialog = ImGui::FindWindowByName("Title###plugin:dials/dialog");
  ASSERT_NE(dialog, nullptr);
  EXPECT_GE(dialog->Size.x, 280);
  EXPECT_LE(dialog->Size.x, 480);
  const auto requests = OpenRequests(Windows(Escape()));
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].surface_id, "dialog");
  EXPECT_FALSE(requests[0].open);
}

// Follows two stacks through the same steps, the renderer's dialogs and ImGui's popups. They have
// to agree after opening, after the lower dialog has gone and after both have.
TEST_F(PluginSurfacesTest, ModalDialogsNestInTheOrderTheyOpenedAndCloseWithTheOneBelow) {
  SurfaceEntry outer = Surface("outer", SurfaceKind::kDialog);
  outer.modal = true;
  SurfaceEntry inner = Surface("inner", SurfaceKind::kDialog);
  inner.modal = true;
  // The order in this list is the order of nesting: the first is the outermost.
  presentation.plugin_surfaces = {outer, inner};
  Windows();
  Windows();
  EXPECT_EQ(StackNames(), (std::vector<std::string>{"Title###plugin:dials/outer", "Title###plugin:dials/inner"}));
  // Stops the test before the second name is read from a shorter list.
  ASSERT_EQ(OpenPopupNames().size(), 2u);
  EXPECT_EQ(OpenPopupNames()[0], "Title###plugin:dials/outer");
  EXPECT_NE(OpenPopupNames()[1].find("plugin:dials/inner"), std::string::npos);

  // The plugin closes the outer one: the inner one opens again as the outermost, in the same frame.
  presentation.plugin_surfaces = {inner};
  Windows();
  // The inner dialog has to move from the second level to the first, since an ImGui popup belongs
  // to the level it was opened at.
  EXPECT_EQ(StackNames(), std::vector<std::string>{"Title###plugin:dials/inner"});
  EXPECT_EQ(OpenPopupNames(), std::vector<std::string>{"Title###plugin:dials/inner"});

  // Escape in the dialog on top asks to close it, once.
  for (int frame = 0; frame < 3; ++frame) Windows();
  // The request alone closes nothing; the dialog goes when the surface is taken out of the list
  // below.
  const auto requests = OpenRequests(Windows(Escape()));
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].surface_id, "inner");
  presentation.plugin_surfaces.clear();
  Windows();
  EXPECT_TRUE(dialogs.empty());
  EXPECT_TRUE(OpenPopupNames().empty());
}

TEST_F(PluginSurfacesTest, ToolOptionsSitInTheViewsCornerAndSectionsInTheirOwnScope) {
  // Of the two surfaces only the open one may get a window.
  presentation.plugin_surfaces = {Surface("@tool/mark", SurfaceKind::kToolOptions),
                                  Surface("closed", SurfaceKind::kToolOptions, false)};
  for (int frame = 0; frame < 2; ++frame) {
    Frame([&](std::vector<application::Action>& actions) {
      DrawToolOptionsPanels(presentation, {100, 50}, {900, 650}, actions);
    });
  }
  const ImGuiWindow* panel = ImGui::FindWindowByName("Title###plugin:dials/@tool/mark");
  ASSERT_NE(panel, nullptr);
  // The panel keeps 12 pixels from the corner at (100, 50) that was passed in, on both axes.
  EXPECT_EQ(panel->Pos.x, 112);
  EXPECT_EQ(panel->Pos.y, 62);
  EXPECT_GE(panel->Size.y, 420);
  EXPECT_EQ(panel->Flags & ImGuiWindowFlags_NoTitleBar, ImGuiWindowFlags_NoTitleBar);
  // ImGui makes a window the first time it is begun, so finding none shows that the closed surface
  // was not drawn at all.
  EXPECT_EQ(ImGui::FindWindowByName("Title###plugin:dials/closed"), nullptr);
}

// Needs no ImGui context, so it is a plain test. The numbers 1 to 3 have a text whatever the flag
// says in the code that reads them; here 0 gives one only with the flag set, and the unknown 9
// gives an empty line.
TEST(CatalogStatusText, EachVerdictHasItsWordingAndTone) {
  using detail::CatalogStatusText;
  using detail::ToneLine;
  EXPECT_EQ(CatalogStatusText(1, "cat.example:443", false),
            (ToneLine{"Reviewed: cat.example:443 lists it as a version whose code was reviewed.", Tone::kNormal}));
  EXPECT_EQ(CatalogStatusText(2, "c", false),
            (ToneLine{"Community: c lists it as published by its author, without a review.", Tone::kMuted}));
  EXPECT_EQ(CatalogStatusText(3, "c", false),
            (ToneLine{"c lists this version with other files, so this isn't the copy it describes.", Tone::kError}));
  EXPECT_EQ(CatalogStatusText(0, "c", false), ToneLine{});
  EXPECT_EQ(CatalogStatusText(0, "c", true),
            (ToneLine{"Not in the plugin catalog. Install only plugins from authors you trust.", Tone::kWarning}));
  EXPECT_EQ(CatalogStatusText(9, "c", false), ToneLine{});
}

TEST_F(PluginSurfacesTest, TheInstallQuestionTakesEnterAsInstallAndEscapeAsRefusal) {
  const int enter = ImGui::GetIO().KeyMap[ImGuiKey_Enter];
  detail::ImExtensions extensions;
  const auto draw = [&](int key) {
    return Frame([&](std::vector<application::Action>& actions) { extensions.Draw(presentation, actions); }, key);
  };
  struct Case {
    int key;
    bool accept;
  };
  // Both cases use one window object, so the second also shows that a new question opens after an
  // earlier one was answered.
  for (const Case& c : {Case{enter, true}, Case{Escape(), false}}) {
    presentation.plugin_install_prompt =
        extensions::InstallPrompt{.name = "Greeter", .version = "1.2.0", .digest = std::string(64, 'a')};
    // Three frames without a key must append nothing: the question waits for an answer.
    for (int frame = 0; frame < 3; ++frame) EXPECT_TRUE(draw(-1).empty());
    const std::vector<application::Action> actions = draw(c.key);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(std::get<application::ConfirmPluginInstallAction>(actions[0]).accept, c.accept);
    // The test stands in for the coordinator here: the prompt goes once it is answered, and the
    // next frame has to close the popup.
    presentation.plugin_install_prompt.reset();
    draw(-1);
    EXPECT_TRUE(OpenPopupNames().empty());
  }
  // A question the coordinator drops closes the dialog.
  presentation.plugin_install_prompt = extensions::InstallPrompt{.name = "Greeter"};
  draw(-1);
  EXPECT_TRUE(OpenPopupNames() == std::vector<std::string>{detail::kInstallPluginTitle});
  // Taken away without any key pressed, so the dialog has to close by itself.
  presentation.plugin_install_prompt.reset();
  draw(-1);
  draw(-1);
  EXPECT_TRUE(OpenPopupNames().empty());
}

TEST_F(PluginSurfacesTest, TheManagersEntryOpensItAndLeavesItOpen) {
  detail::ImExtensions extensions;
  MenuEntry entry = extensions.GetMenuEntry();
  EXPECT_EQ(entry.label, "Manage Extensions...");
  EXPECT_FALSE(entry.checked);
  entry.action();
  // Called twice on purpose: an entry that toggled would have closed the window again.
  entry.action();
  EXPECT_TRUE(extensions.open);
  Frame([&](std::vector<application::Action>& actions) { extensions.Draw(presentation, actions); });
  EXPECT_NE(ImGui::FindWindowByName(detail::kExtensionsTitle), nullptr);
}

}  // namespace
}  // namespace gui
