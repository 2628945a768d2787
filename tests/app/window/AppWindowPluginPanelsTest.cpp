// A plugin's own windows as a user meets them: its panel opened from the Window menu, a slider dragged in it with
// the model edits of the drag undone as one step, two modal dialogs nested with Escape closing the one on top, and
// the "Install plugin?" question answered with Escape and then with Enter, and the Extensions window listing it.
#include <X11/keysym.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "AppWindowFixture.h"
#include "MenuGeometry.h"
#include "foundation/files/WholeFile.h"
#include "foundation/zip/WriteArchive.h"
#include "model/Model.h"
#include "platform/Window.h"

namespace app::window_test {
namespace {

// A panel whose slider draws an edge as long as its value, one operation per change; a command that opens two
// modal dialogs at once and one that closes the outer.
constexpr std::string_view kDialsManifest =
    R"({"id": "dials", "name": "Dials", "version": "1.0.0", "apiVersion": 1, "permissions": {}})";
// `draw` runs anew for each frame of the panel, so `size` and `edits` live outside it and an
// operation is made only when the slider returns a new value. The order of widgets matters: the
// slider comes first and the text second, and `PanelText` reads the text by that position. `outer`
// stays null until "nest" has run, so "closeOuter" may only be run after it. "note" leaves out
// `modal`, which makes its dialog the floating one.
constexpr std::string_view kDialsSource = R"(
export function activate(context) {
  const model = quarvel.activeModel;
  let size = 1;
  let edits = 0;
  context.addPanel({ id: "a", title: "Dial", draw(ui) {
    const next = ui.slider("Size", size, { min: 0, max: 1000 });
    if (next !== size) {
      size = next;
      edits += 1;
      model.operation("Resize a", () => model.activeEntities.addEdges([[0, 0, 0], [size, 0, 1]]));
    }
    ui.text(`edits ${edits}`);
  } });
  let outer = null;
  context.registerCommand({ id: "nest", title: "Nest", run: () => {
    outer = context.showDialog({ id: "outer", title: "Outer", modal: true, width: 420, height: 260,
      draw: (ui) => ui.text("The outer dialog") });
    context.showDialog({ id: "inner", title: "Inner", modal: true, draw: (ui) => ui.text("The inner dialog") });
  } });
  context.registerCommand({ id: "closeOuter", title: "Close Outer", run: () => outer.close() });
  context.registerCommand({ id: "note", title: "Note", run: () => {
    context.showDialog({ id: "note", title: "Note", draw: (ui) => ui.text("A floating dialog") });
  } });
}
)";

// ImGui takes a window's ID only from "###" onwards, so looking one of these names up with
// `FindWindowByName` does not depend on the title in front. Comparing against the names from
// `OpenPopupNames` does compare the whole string, title included.
constexpr char kPanel[] = "Dial###plugin:dials/a";
constexpr char kOuter[] = "Outer###plugin:dials/outer";
constexpr char kNote[] = "Note###plugin:dials/note";
constexpr char kExtensions[] = "\xEE\x80\x87  Extensions###Extensions";

class AppWindowPluginPanels : public AppWindowTest {
 protected:
  // Call this before the steps run, since the plugin has to be in the data folder when the app
  // loads its plugins. A failed ASSERT here leaves only this helper, not the test that called it,
  // though the test is still marked as failed.
  void WriteDials() {
    const std::filesystem::path plugin = folder_ / "data" / "plugins" / "dials";
    std::filesystem::create_directories(plugin);
    ASSERT_TRUE(WriteStringToFile(plugin / "plugin.json", kDialsManifest));
    ASSERT_TRUE(WriteStringToFile(plugin / "index.js", kDialsSource));
  }
  // Finds one of the Dials plugin's panels or dialogs by the id its script gave it. Steps that
  // wait for a dialog to close read `open` straight through the result, so they count on a closed
  // surface still being listed with `open` false.
  std::optional<extensions::SurfaceEntry> SurfaceOf(std::string_view id) {
    for (const extensions::SurfaceEntry& surface : PluginState().plugin_surfaces) {
      if (surface.plugin_id == "dials" && surface.surface_id == id) return surface;
    }
    return std::nullopt;
  }
  // The text the panel shows under its slider.
  std::string PanelText() {
    const std::optional<extensions::SurfaceEntry> surface = SurfaceOf("a");
    // Widgets are listed in the order the script draws them: 0 is the slider, 1 the text. A panel
    // not drawn yet gives an empty string, which fails a caller's comparison instead of reading
    // past the end.
    if (!surface || !surface->widgets || surface->widgets->size() < 2) return {};
    return surface->widgets->at(1).text;
  }
  // Runs a command of the Dials plugin without going through a menu. This name hides the fixture's
  // own `Run`, which is why the tests here start their steps with `AppWindowTest::Run`.
  void Run(std::string_view command) {
    Impl().plugin_coordinator->Apply(application::RunPluginCommandAction{"dials", std::string(command)});
  }
  // The names run from the bottom of the popup stack to the top, so a nested dialog comes after
  // the one that it covers. A popup that has been opened but has no window yet still counts, with
  // an empty name.
  static std::vector<std::string> OpenPopupNames() {
    std::vector<std::string> names;
    for (const ImGuiPopupData& popup : ImGui::GetCurrentContext()->OpenPopupStack) {
      names.push_back(popup.Window != nullptr ? popup.Window->Name : "");
    }
    return names;
  }
  // ImGui keeps a window's record after the window stops being drawn, so finding it by name is not
  // enough. `Active` says it was submitted in the current frame, and `Hidden` rules out frames in
  // which it is laid out but not displayed.
  static bool Shown(const char* name) {
    const ImGuiWindow* window = ImGui::FindWindowByName(name);
    return window != nullptr && window->Active && !window->Hidden;
  }
};

TEST_F(AppWindowPluginPanels, APanelFromTheWindowMenuTakesASliderDragAsOneUndoStep) {
  WriteDials();
  // The steps run later, inside `Run`. What one step finds out for another is kept in shared
  // storage that both closures hold.
  auto menu = std::make_shared<ImGuiWindow*>(nullptr);
  auto undo_count = std::make_shared<uint64_t>(0);
  auto drag_from = std::make_shared<ImVec2>();
  std::vector<Step> steps{PluginsLoaded()};
  steps.push_back(Do([this] {
    const std::optional<extensions::SurfaceEntry> panel = SurfaceOf("a");
    // The panel is registered when the plugin is activated, so it is listed before anyone opens
    // it.
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->open);
    const MenuTitle title = MenuTitleOf("Window");
    RealMoveTo(title.x, title.y);
    RealClick();
  }));
  steps.push_back(WaitFor(
      [menu] {
        *menu = FrontPopup();
        return *menu != nullptr;
      },
      "the Window menu"));
  steps.push_back(Frames(2));
  // The panel's entry stands between two separators above the last two rows.
  steps.push_back(Do([this, menu] {
    SaveScreenshot("plugin_panel_window_menu");
    // Two rows and one separator lie below the panel's entry. Adding a row to the end of the
    // Window menu changes these numbers.
    const ImVec2 row = MenuRowFromBottom(**menu, 2, 1);
    const float scale = platform::PixelScale();
    // ImGui's positions are in scaled units and the pointer's are in pixels: at a scale of 2, a
    // row at x = 100 is pointed at by pixel 200.
    RealMoveTo(static_cast<int>(row.x * scale), static_cast<int>(row.y * scale));
  }));
  steps.push_back(Frames(2));
  steps.push_back(Do([this] { RealClick(); }));
  steps.push_back(WaitFor([] { return Shown(kPanel); }, "the Dial panel"));
  steps.push_back(Frames(3));
  // The slider fills the value column of the panel's first row.
  steps.push_back(Do([this, undo_count, drag_from] {
    SaveScreenshot("plugin_panel_open");
    EXPECT_TRUE(SurfaceOf("a")->open);
    EXPECT_EQ(PanelText(), "edits 0");
    *undo_count = Impl().session.GetModel().GetUndoCount();
    const ImGuiWindow* panel = ImGui::FindWindowByName(kPanel);
    const float scale = platform::PixelScale();
    const float x = panel->ContentRegionRect.Min.x + 92.0f + 24.0f;
    // Half a frame height below the top of the content is the middle of the first row, where the
    // slider is.
    const float y = panel->ContentRegionRect.Min.y + ImGui::GetFrameHeight() * 0.5f;
    *drag_from = {x, y};
    RealMoveTo(static_cast<int>(x * scale), static_cast<int>(y * scale));
  }));
  steps.push_back(Frames(2));
  steps.push_back(Do([this, drag_from] {
    const float scale = platform::PixelScale();
    Press(drag_from->x * scale, drag_from->y * scale);
  }));
  // Six moves of 12 units each take the pointer 72 units to the right. The frames between them let
  // the panel draw at each position, so the plugin sees a series of changes rather than one jump
  // to the end.
  for (int step = 1; step <= 6; ++step) {
    steps.push_back(Frames(2));
    steps.push_back(Do([this, drag_from, step] {
      const float scale = platform::PixelScale();
      MoveTo((drag_from->x + 12.0f * static_cast<float>(step)) * scale, drag_from->y * scale);
    }));
  }
  steps.push_back(Frames(2));
  steps.push_back(Do([this] { Release(); }));
  steps.push_back(Frames(4));
  steps.push_back(Do([this, undo_count] {
    SaveScreenshot("plugin_panel_after_drag");
    const std::string text = PanelText();
    // Checked first because the next line skips these six characters and parses the rest: "edits
    // 6" gives 6.
    ASSERT_TRUE(text.starts_with("edits ")) << text;
    EXPECT_GE(std::stoi(text.substr(6)), 3) << "the drag reached the plugin as a change per move";
    const model::Model& model = Impl().session.GetModel();
    // Each change ran a `model.operation` of its own, yet the whole drag may add just one step:
    // with 0 steps before it, six edits must leave 1.
    EXPECT_EQ(model.GetUndoCount(), *undo_count + 1);
    EXPECT_EQ(model.GetUndoName(), "Resize a");
    EXPECT_FALSE(model.GetRootEntities().GetEdges().empty());
    ASSERT_TRUE(Impl().session.Apply(application::UndoAction{}));
  }));
  steps.push_back(Frames(2));
  steps.push_back(Do([this, undo_count] {
    const model::Model& model = Impl().session.GetModel();
    EXPECT_EQ(model.GetUndoCount(), *undo_count);
    EXPECT_TRUE(model.GetRootEntities().GetEdges().empty()) << "one undo takes back the whole drag";
  }));
  EXPECT_EQ(AppWindowTest::Run({}, std::move(steps)), 0);
}

TEST_F(AppWindowPluginPanels, TwoModalDialogsNestAndEscapeClosesTheOneOnTop) {
  WriteDials();
  std::vector<Step> steps{PluginsLoaded()};
  steps.push_back(Do([this] { Run("nest"); }));
  steps.push_back(WaitFor([] { return OpenPopupNames().size() == 2; }, "both dialogs"));
  steps.push_back(Frames(3));
  steps.push_back(Do([this] {
    SaveScreenshot("plugin_nested_dialogs");
    // Both names can be indexed because the wait before this step saw two open popups.
    const std::vector<std::string> names = OpenPopupNames();
    EXPECT_EQ(names[0], kOuter);
    EXPECT_NE(names[1].find("plugin:dials/inner"), std::string::npos);
    EXPECT_TRUE(Impl().gui.IsModalActive());
    RealKey(XK_Escape);
  }));
  steps.push_back(WaitFor([this] { return !SurfaceOf("inner")->open; }, "the inner dialog closed"));
  steps.push_back(Frames(3));
  steps.push_back(Do([this] {
    SaveScreenshot("plugin_outer_dialog_left");
    // Exactly one name may be left, which shows that a single Escape did not close the outer
    // dialog as well.
    EXPECT_EQ(OpenPopupNames(), std::vector<std::string>{kOuter});
    EXPECT_TRUE(SurfaceOf("outer")->open);
    Run("closeOuter");
  }));
  steps.push_back(WaitFor([] { return OpenPopupNames().empty(); }, "no dialog"));
  steps.push_back(Do([this] { EXPECT_FALSE(Impl().gui.IsModalActive()); }));
  EXPECT_EQ(AppWindowTest::Run({}, std::move(steps)), 0);
}

TEST_F(AppWindowPluginPanels, EscapeClosesAFloatingDialogTheUserClickedInto) {
  // A click gives the dialog the keys; Escape must then close it rather than hand the keys back to the 3D view.
  WriteDials();
  std::vector<Step> steps{PluginsLoaded()};
  steps.push_back(Do([this] { Run("note"); }));
  steps.push_back(WaitFor([] { return Shown(kNote); }, "the floating dialog"));
  steps.push_back(Frames(3));
  steps.push_back(Do([this] {
    const ImGuiWindow* note = ImGui::FindWindowByName(kNote);
    const float scale = platform::PixelScale();
    // Four units inside the content's corner is below the title bar, so the click lands in the
    // dialog's body.
    RealMoveTo(static_cast<int>((note->ContentRegionRect.Min.x + 4) * scale),
               static_cast<int>((note->ContentRegionRect.Min.y + 4) * scale));
  }));
  steps.push_back(Frames(2));
  steps.push_back(Do([this] { RealClick(); }));
  steps.push_back(Frames(3));
  steps.push_back(Do([this] {
    SaveScreenshot("plugin_floating_dialog");
    EXPECT_TRUE(SurfaceOf("note")->open);
    RealKey(XK_Escape);
  }));
  steps.push_back(WaitFor([this] { return !SurfaceOf("note")->open; }, "the floating dialog closed"));
  EXPECT_EQ(AppWindowTest::Run({}, std::move(steps)), 0);
}

TEST_F(AppWindowPluginPanels, TheInstallQuestionRefusesOnEscapeAndInstallsOnEnter) {
  const std::string manifest = R"({"id": "greeter", "name": "Greeter", "version": "1.2.0", "apiVersion": 1,
    "author": "Ann", "description": "Says hello", "permissions": {"files.dialog": true}})";
  const std::string source = R"(export function activate(context) {
  context.registerCommand({ id: "greet", title: "Greet", run: () => context.showMessage("Hello") });
})";
  const std::vector<zip::Entry> entries = {{"greeter/plugin.json", {manifest.begin(), manifest.end()}},
                                           {"greeter/index.js", {source.begin(), source.end()}}};
  const std::vector<uint8_t> archive = *zip::WriteArchive(entries);
  const std::filesystem::path zip_path = folder_ / "greeter.zip";
  ASSERT_TRUE(WriteStringToFile(zip_path, std::string(archive.begin(), archive.end())));
  // The search and the `end()` it is compared with must come from the same list, so the state is
  // held in a local first.
  const auto installed = [this] {
    const application::PresentationState state = PluginState();
    return std::ranges::find(state.plugins, "greeter", &extensions::PluginPresentation::id) != state.plugins.end();
  };
  const auto asking = [] {
    const std::vector<std::string> names = OpenPopupNames();
    return names.size() == 1 && names[0] == "Install plugin?###InstallPlugin";
  };
  std::vector<Step> steps{PluginsLoaded()};
  // Refusal has to come first. Once Enter has installed the plugin, `installed()` would be true in
  // the Escape pass too, and its check would fail.
  for (const bool accept : {false, true}) {
    steps.push_back(Do([this, zip_path] {
      // Hands over the chosen path as the file dialog's answer, so no file dialog has to be
      // opened.
      Impl().plugin_coordinator->CompleteDialog(extensions::PluginDialogKind::kInstall, zip_path);
    }));
    steps.push_back(WaitFor(asking, "the install question"));
    steps.push_back(Frames(4));
    steps.push_back(Do([this, accept] {
      SaveScreenshot(accept ? "install_question_enter" : "install_question_escape");
      RealKey(accept ? XK_Return : XK_Escape);
    }));
    // Either answer clears the prompt, so this wait serves both passes; the next step tells them
    // apart.
    steps.push_back(WaitFor([this] { return !PluginState().plugin_install_prompt; }, "the answer"));
    steps.push_back(Frames(3));
    steps.push_back(Do([installed, accept] {
      EXPECT_TRUE(OpenPopupNames().empty());
      // Escape must leave the plugin absent and Enter must leave it listed, so the expected value
      // is `accept` itself.
      EXPECT_EQ(installed(), accept);
    }));
  }
  // The Extensions window lists it with its details and switch.
  steps.push_back(Do([this] { Impl().gui.RequestCommandRun("extensions.manage"); }));
  // This follows the Enter pass, so the plugin is installed by the time the window opens.
  steps.push_back(WaitFor([] { return Shown(kExtensions); }, "the Extensions window"));
  steps.push_back(Frames(3));
  steps.push_back(Do([this] { SaveScreenshot("extensions_window"); }));
  EXPECT_EQ(AppWindowTest::Run({}, std::move(steps)), 0);
}

}  // namespace
}  // namespace app::window_test
