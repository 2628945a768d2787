// The plugins as a user meets them: the built-in ones listed in the Extensions
// menu, a plugin command run from the 3D view's context menu, whose answer
// shows in the bubble over the view, a plugin exporter in the File menu, and a
// plugin copied into the plugins folder with a tool, its button and shortcut,
// and lines it draws over the view, and a plugin installed from a zip archive.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AppWindowFixture.h"
#include "EscWatcher.h"
#include "MenuGeometry.h"
#include "OverlappingSpheresScript.h"
#include "foundation/files/WholeFile.h"
#include "foundation/zip/WriteArchive.h"
#include "gui/IconAtlas.h"
#include "model/Entities.h"
#include "model/MeshPolygon.h"
#include "model/Model.h"
#include "platform/Window.h"
#include "viewport/View.h"

namespace app::window_test {
namespace {

class AppWindowPlugins : public AppWindowTest {
 protected:
  // What the interface is shown of the plugins in this frame.
  // Moves down the popup, half a row a frame from its top, until the item with
  // the label is under the pointer. Hovering a submenu opens it in front, so
  // the popup is named rather than taken as the one in front.
  Step HoverItem(std::function<ImGuiWindow*()> popup_of, std::function<std::string()> label_of) {
    auto y = std::make_shared<float>(-1.0f);
    return WaitFor(
        [popup_of, label_of, y, this] {
          ImGuiWindow* popup = popup_of();
          if (popup == nullptr) return false;
          // Menu entries are drawn under their index in the menu, then their label.
          const std::string label = label_of();
          if (label.empty()) return true;
          for (int index = 0; index < 64; ++index) {
            const ImGuiID entry = ImHashStr(label.c_str(), 0, ImHashData(&index, sizeof(index), popup->ID));
            if (ImGui::GetCurrentContext()->HoveredId == entry) return true;
          }
          const float row = ImGui::GetFontSize() + ImGui::GetStyle().ItemSpacing.y;
          *y = *y < 0 ? popup->Pos.y + ImGui::GetStyle().WindowPadding.y + row * 0.25f : *y + row * 0.5f;
          const float scale = platform::PixelScale();
          MoveTo((popup->Pos.x + popup->Size.x * 0.25f) * scale, *y * scale);
          return false;
        },
        "the menu item under the pointer", 200);
  }

  // Whether the plugin's command shows as checked: for a tool, whether it is the active one.
  bool PluginCommandChecked(std::string_view plugin, std::string_view command_id) {
    for (const extensions::PluginPresentation& shown : PluginState().plugins) {
      for (const extensions::PluginCommandPresentation& command : shown.commands) {
        if (shown.id == plugin && command.id == command_id) return command.checked.value_or(false);
      }
    }
    return false;
  }

  // A rectangle drawn with its tool, from the first corner to the second, in view pixels.
  std::vector<Step> DrawRectangle(float x0, float y0, float x1, float y1, size_t faces_after) {
    std::vector<Step> steps{Do([this] {
      ASSERT_TRUE(Impl().session.Apply(application::SelectToolAction{.tool = tools::ToolKind::kRectangle}));
    })};
    for (auto [x, y] : {std::pair{x0, y0}, std::pair{x1, y1}}) {
      steps.push_back(Do([this, x, y] { MoveInView(x, y); }));
      steps.push_back(Frames(1));
      steps.push_back(Do([this, x, y] { ClickInView(x, y); }));
      steps.push_back(Frames(1));
    }
    steps.push_back(WaitFor(
        [this, faces_after] { return Impl().session.GetModel().GetRootEntities().GetFaces().size() == faces_after; },
        "the rectangle's face"));
    return steps;
  }
  // A plugin whose commands add overlapping spheres, each in a group of its own, and unite every group: the union
  // takes seconds, much of it on the worker threads.
  void InstallUniter() {
    const std::filesystem::path plugin = folder_ / "data" / "plugins" / "uniter";
    std::filesystem::create_directories(plugin);
    ASSERT_TRUE(WriteStringToFile(
        plugin / "plugin.json",
        R"({"id": "uniter", "name": "Uniter", "version": "1.0.0", "apiVersion": 1, "permissions": {}})"));
    ASSERT_TRUE(
        WriteStringToFile(plugin / "index.js",
                          "export function activate(context) {\n"
                          "  context.registerCommand({ id: 'spheres', title: 'Spheres', "
                          "run: () => {\n" +
                              bench_fixtures::OverlappingSpheresScript(kUnitedSpheres, kSphereRings, kSphereSegments) +
                              "\n  } });\n"
                              "  context.registerCommand({ id: 'unite', title: 'Unite', "
                              "run: () => {\n" +
                              bench_fixtures::kUniteGroupsScript +
                              "\n  } });\n"
                              // Spends all but four seconds of its minute first, then unites the spheres over and
                              // over, each union taken back by its throw, so that its limit falls inside a union
                              // however fast unions become; a union taken back still holds some of its memory, so
                              // only a few run.
                              "  context.registerCommand({ id: 'unite-late', title: 'Unite Late', "
                              "run: () => {\n"
                              "    const start = Date.now();\n"
                              "    while (Date.now() - start < 56000) {}\n"
                              "    const m = quarvel.activeModel, again = new Error('again');\n"
                              "    for (;;) {\n"
                              "      try {\n"
                              "        m.operation('Union', () => {\n"
                              "          m.entities.union(m.entities.ofType('Group'));\n"
                              "          throw again;\n"
                              "        });\n"
                              "      } catch (error) {\n"
                              "        if (error !== again) throw error;\n"
                              "      }\n"
                              "    }\n"
                              "  } });\n}\n"));
  }
  // The spheres made by the first command, before the second runs on its own.
  Step SpheresMade() {
    return Sequence({Do([this] {
                       Impl().plugin_coordinator->Apply(application::RunPluginCommandAction{"uniter", "spheres"});
                     }),
                     WaitFor([this] { return RootGroups() == kUnitedSpheres; }, "the spheres", 2000)});
  }
  // Fine enough that their union takes tens of seconds under the sanitizers, long past Esc's arrival.
  static constexpr size_t kUnitedSpheres = 40;
  static constexpr int kSphereRings = 50, kSphereSegments = 96;
  size_t RootGroups() { return Impl().session.GetModel().GetRootEntities().GetGroups().size(); }

  // Clicks the Extensions menu's title and waits for the menu, which `menu` then holds.
  Step OpenExtensionsMenu(std::shared_ptr<ImGuiWindow*> menu) {
    return Sequence({Do([this] {
                       const MenuTitle title = MenuTitleOf("Extensions");
                       Click(static_cast<float>(title.x), static_cast<float>(title.y));
                     }),
                     WaitFor(
                         [menu] {
                           *menu = FrontPopup();
                           return *menu != nullptr;
                         },
                         "the Extensions menu")});
  }
};

TEST_F(AppWindowPlugins, TheExtensionsMenuListsTheBuiltInPlugins) {
  const std::vector<std::string> names = {"Clean Up", "Cut List",   "Face Area",      "Levels", "Modify Solids",
                                          "OBJ",      "Rail Sweep", "Select Similar", "Shapes", "Solid Inspector",
                                          "STL",      "True Bend"};
  auto menu = std::make_shared<ImGuiWindow*>(nullptr);
  std::vector<Step> steps{PluginsLoaded()};
  steps.push_back(Do([this, &names] {
    std::vector<std::string> listed;
    for (const extensions::PluginPresentation& plugin : PluginState().plugins) listed.push_back(plugin.name);
    EXPECT_EQ(listed, names);
  }));
  steps.push_back(OpenExtensionsMenu(menu));
  steps.push_back(Frames(2));
  steps.push_back(Do([this] { SaveScreenshot("extensions_menu"); }));
  // Each plugin has its entry in the menu: a submenu under its name, or its
  // name marked when it did not load.
  for (size_t index = 0; index < names.size(); ++index) {
    steps.push_back(HoverItem([menu] { return *menu; },
                              [this, index] {
                                const extensions::PluginPresentation plugin = PluginState().plugins.at(index);
                                // A plugin that did not load is a greyed item, which takes no hover.
                                return plugin.error.empty() ? plugin.name : std::string();
                              }));
  }
  steps.push_back(Frames(3));
  steps.push_back(Do([this] { SaveScreenshot("extensions_menu_true_bend"); }));
  EXPECT_EQ(Run({}, std::move(steps)), 0);
}

TEST_F(AppWindowPlugins, TotalFaceAreaFromTheContextMenuShowsTheTotal) {
  std::vector<Step> steps{PluginsLoaded()};
  std::ranges::move(DrawRectangle(380, 336, 480, 416, 1), std::back_inserter(steps));
  std::ranges::move(DrawRectangle(500, 336, 590, 416, 2), std::back_inserter(steps));
  steps.push_back(Do([this] {
    ASSERT_TRUE(Impl().session.Apply(application::SelectToolAction{.tool = tools::ToolKind::kSelect}));
    ASSERT_TRUE(Impl().session.Apply(application::SelectAllAction{}));
  }));
  steps.push_back(Frames(3));
  steps.push_back(Do([this] { ClickInView(430, 376, platform::kMouseRight); }));
  steps.push_back(WaitFor([] { return FrontPopup() != nullptr; }, "the context menu"));
  steps.push_back(Frames(2));
  steps.push_back(Do([this] {
    // Face Area's command is the first plugin row; the other plugins' rows and Undo follow it.
    const application::PresentationState state = PluginState();
    int rows_after = state.can_undo ? 1 : 0;
    bool first = true;
    for (const extensions::PluginPresentation& plugin : state.plugins) {
      if (!plugin.enabled || !plugin.error.empty()) continue;
      for (const extensions::PluginCommandPresentation& command : plugin.commands) {
        if (!command.context_menu) continue;
        if (first) {
          EXPECT_EQ(command.title, "Total Face Area");
          first = false;
        } else {
          ++rows_after;
        }
      }
    }
    const ImVec2 row = MenuRowFromBottom(*FrontPopup(), rows_after, state.can_undo ? 1 : 0);
    MoveTo(row.x, row.y);
  }));
  steps.push_back(Frames(2));
  steps.push_back(Do([this] {
    SaveScreenshot("context_menu_total_face_area");
    Click(ImGui::GetIO().MousePos.x, ImGui::GetIO().MousePos.y);
  }));
  steps.push_back(WaitFor([this] { return PluginState().notification_serial > 0; }, "the plugin's message"));
  steps.push_back(Frames(3));
  steps.push_back(Do([this] {
    SaveScreenshot("total_face_area_bubble");
    const std::string text = PluginState().notification_text;
    EXPECT_TRUE(text.starts_with("Total area: ")) << text;
    EXPECT_TRUE(text.ends_with(" (2 faces)")) << text;
  }));
  EXPECT_EQ(Run({}, std::move(steps)), 0);
}

TEST_F(AppWindowPlugins, ExportStlModelFromTheFileMenuWritesEveryTriangle) {
  constexpr int32_t kEnterKey = 257;
  // Two squares at right angles: four triangles.
  constexpr size_t kTriangles = 4;
  const std::filesystem::path written = folder_ / "fold.stl";
  std::vector<Step> steps{PluginsLoaded()};
  steps.push_back(Do([this] {
    AddFold();
    Impl().state.last_folder = folder_;
    ASSERT_TRUE(Impl().session.Apply(application::ZoomExtentsAction{}).has_value());
  }));
  steps.push_back(Frames(3));
  steps.push_back(Do([this] {
    const MenuTitle file = MenuTitleOf("File");
    Click(static_cast<float>(file.x), static_cast<float>(file.y));
  }));
  auto menu = std::make_shared<ImGuiWindow*>(nullptr);
  steps.push_back(WaitFor(
      [menu] {
        *menu = FrontPopup();
        return *menu != nullptr;
      },
      "the File menu"));
  steps.push_back(Frames(2));
  steps.push_back(HoverItem([menu] { return *menu; }, [] { return std::string("Export STL Model..."); }));
  steps.push_back(Frames(2));
  steps.push_back(Do([this] {
    SaveScreenshot("file_menu_export_stl");
    Click(ImGui::GetIO().MousePos.x, ImGui::GetIO().MousePos.y);
  }));
  steps.push_back(WaitFor([this] { return Impl().gui.IsModalActive(); }, "the Export STL Model dialog"));
  steps.push_back(Frames(3));
  steps.push_back(Do([this] {
    SaveScreenshot("export_stl_dialog");
    // The suggested "Untitled.stl" is selected, so typing replaces it.
    Type("fold");
  }));
  steps.push_back(Frames(1));
  steps.push_back(Do([this] { Key(kEnterKey); }));
  steps.push_back(WaitFor([this] { return PluginState().notification_serial > 0; }, "the exporter's message"));
  steps.push_back(Frames(3));
  steps.push_back(Do([this] {
    SaveScreenshot("export_stl_done");
    const std::string text = PluginState().notification_text;
    EXPECT_TRUE(text.starts_with("Exported 4 triangles to fold.stl in ")) << text;
  }));
  EXPECT_EQ(Run({}, std::move(steps)), 0);
  const std::string stl = ReadFileToString(written);
  ASSERT_EQ(stl.size(), 84 + 50 * kTriangles);
  uint32_t count = 0;
  std::memcpy(&count, stl.data() + 80, sizeof(count));
  EXPECT_EQ(count, kTriangles);
}

// A tool with a tool-bar icon and a shortcut, and an overlay: a thick magenta line in the model across the view, and
// a thick cyan one 400 view pixels down, from 100 to 400 across.
constexpr std::string_view kMarkerManifest =
    R"({"id": "marker", "name": "Marker", "version": "1.0.0", "apiVersion": 1, "permissions": {}})";
constexpr std::string_view kMarkerSource = R"(
export function activate(context) {
  context.registerTool({ id: "mark", title: "Mark", icon: "icons/mark.svg", toolbar: true, shortcut: "Ctrl+Alt+K",
    onMouseDown: () => context.showMessage("Marked") });
  context.addOverlay((view) => {
    view.lines([[-3, -3, 0], [3, -3, 0]], { color: { r: 1, g: 0, b: 1 }, width: 8 });
    view.lines([[100, 400], [400, 400]], { screen: true, color: { r: 0, g: 1, b: 1 }, width: 8 });
  });
}
)";
constexpr std::string_view kMarkerIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path d="M4 20 L12 3 L20 20 Z" fill="#fff"/></svg>)";

TEST_F(AppWindowPlugins, ACopiedInPluginsToolIsOnTheToolBarAndItsShortcutAndItsOverlayIsDrawn) {
  constexpr int32_t kLetterK = 'K';
  const std::filesystem::path plugin = folder_ / "data" / "plugins" / "marker";
  std::filesystem::create_directories(plugin / "icons");
  ASSERT_TRUE(WriteStringToFile(plugin / "plugin.json", kMarkerManifest));
  ASSERT_TRUE(WriteStringToFile(plugin / "index.js", kMarkerSource));
  ASSERT_TRUE(WriteStringToFile(plugin / "icons" / "mark.svg", kMarkerIcon));
  const auto mark_checked = [this] { return PluginCommandChecked("marker", "mark"); };
  std::vector<Step> steps{PluginsLoaded()};
  steps.push_back(Do([this] {
    const application::PresentationState state = PluginState();
    const auto found = std::ranges::find(state.plugins, "marker", &extensions::PluginPresentation::id);
    ASSERT_NE(found, state.plugins.end());
    EXPECT_EQ(found->error, "");
  }));
  // The overlay is drawn over the view: its line's middle is magenta in the read-back.
  steps.push_back(Frames(3));
  steps.push_back(Do([this] {
    SaveScreenshot("plugin_overlay_and_button");
    // The model line shows as a thick magenta stroke inside the view, and nowhere else in the window.
    const float scale = platform::PixelScale();
    const std::optional<application::ViewportRect> view = Impl().gui.ViewportRect();
    ASSERT_TRUE(view);
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < window_.height; y += 2) {
      for (int x = 0; x < window_.width; x += 2) {
        const Rgb pixel = PixelAt(x, y);
        if (pixel.r < 200 || pixel.g > 80 || pixel.b < 200) continue;
        const bool in_view = x >= view->x * scale && x < (view->x + view->width) * scale && y >= view->y * scale &&
                             y < (view->y + view->height) * scale;
        ++(in_view ? inside : outside);
      }
    }
    EXPECT_GT(inside, 200);
    EXPECT_EQ(outside, 0);
    // The screen line lies where the plugin put it, in the view's own pixels.
    int cyan = 0;
    int cyan_elsewhere = 0;
    for (int y = 0; y < window_.height; ++y) {
      for (int x = 0; x < window_.width; ++x) {
        const Rgb pixel = PixelAt(x, y);
        if (pixel.r > 60 || pixel.g < 200 || pixel.b < 200) continue;
        const bool on_line = std::abs(y - 400 * scale) <= 6 * scale && x >= 96 * scale && x <= 404 * scale;
        ++(on_line ? cyan : cyan_elsewhere);
      }
    }
    EXPECT_GT(cyan, 250 * 4 * scale * scale);
    EXPECT_EQ(cyan_elsewhere, 0);
  }));
  // The shortcut selects the tool.
  steps.push_back(Do([this] { Key(kLetterK, platform::kModifierCtrl | platform::kModifierAlt); }));
  steps.push_back(WaitFor(mark_checked, "the Mark tool selected by its shortcut"));
  // Back to Select, then the tool bar: at this window's width the plugin's button is among those in "More tools".
  steps.push_back(Do(
      [this] { ASSERT_TRUE(Impl().session.Apply(application::SelectToolAction{.tool = tools::ToolKind::kSelect})); }));
  steps.push_back(Frames(2));
  auto x = std::make_shared<float>(-1.0f);
  steps.push_back(WaitFor(
      [this, x] {
        ImGuiWindow* bar = ImGui::FindWindowByName("Tool bar");
        if (bar == nullptr) return false;
        if (*x >= 0 && ImGui::GetCurrentContext()->HoveredId == ImHashStr("##more", 0, bar->ID)) return true;
        *x = *x < 0 ? bar->Pos.x + bar->Size.x - 8 : *x - 8;
        const float scale = platform::PixelScale();
        MoveTo(*x * scale, (bar->Pos.y + bar->Size.y * 0.5f) * scale);
        return false;
      },
      "the More tools button under the pointer", 400));
  steps.push_back(Do([this] { Click(ImGui::GetIO().MousePos.x, ImGui::GetIO().MousePos.y); }));
  auto popup = std::make_shared<ImGuiWindow*>(nullptr);
  steps.push_back(WaitFor(
      [popup] {
        *popup = FrontPopup();
        return *popup != nullptr;
      },
      "the More tools popup"));
  steps.push_back(HoverItem([popup] { return *popup; }, [] { return std::string("Mark"); }));
  steps.push_back(Frames(2));
  steps.push_back(Do([this] {
    SaveScreenshot("plugin_tool_in_more_tools");
    Click(ImGui::GetIO().MousePos.x, ImGui::GetIO().MousePos.y);
  }));
  steps.push_back(WaitFor(mark_checked, "the Mark tool selected by its button"));
  steps.push_back(Frames(2));
  steps.push_back(Do([this] { SaveScreenshot("plugin_tool_selected"); }));
  // A click in the view reaches the plugin's tool.
  steps.push_back(Do([this] { MoveInView(300, 200); }));
  steps.push_back(Frames(2));
  steps.push_back(Do([this] { ClickInView(300, 200); }));
  steps.push_back(WaitFor([this] { return PluginState().notification_text == "Marked"; }, "the tool's answer"));
  steps.push_back(Do([this] { SaveScreenshot("plugin_tool_clicked"); }));
  EXPECT_EQ(Run({}, std::move(steps)), 0);
}

// Esc reaches a plugin command inside a long kernel call: the union stops at its next safe point on whichever thread
// runs it, is taken back whole, and the stop is reported; the spheres an earlier command made stay.
TEST_F(AppWindowPlugins, EscStopsAPluginCommandInsideALongUnionAndTakesItBack) {
  using namespace std::chrono_literals;
  InstallUniter();
  std::unique_ptr<EscWatcher> watcher;
  std::vector<Step> steps{PluginsLoaded(), SpheresMade()};
  steps.push_back(Do([&] {
    watcher = std::make_unique<EscWatcher>(Impl().window_title);
    Impl().plugin_coordinator->Apply(application::RunPluginCommandAction{"uniter", "unite"});
  }));
  // The command holds the frame it runs in, so its report is seen in the first frame after it returned.
  steps.push_back(WaitFor([this] { return !Presentation().last_error.empty(); }, "the command's report"));
  steps.push_back(Do([&] {
    const auto returned = EscWatcher::Clock::now();
    ASSERT_TRUE(watcher->SawNotice()) << "the title never told how to stop the command";
    EXPECT_LT(returned - watcher->PressedAt(), 3s);
    EXPECT_TRUE(Presentation().last_error.starts_with("Script canceled")) << Presentation().last_error;
    EXPECT_EQ(RootGroups(), kUnitedSpheres);
  }));
  // The window goes on drawing, the report in front.
  steps.push_back(Frames(3));
  steps.push_back(Do([this] {
    EXPECT_TRUE(Impl().gui.IsModalActive());
    SaveScreenshot("plugin_command_stopped_by_esc");
  }));
  EXPECT_EQ(Run({}, std::move(steps)), 0);
}

// Without Esc the same union runs to the command's limit of a minute and is stopped there, taken back. Taking back
// what the union built, restarting the plugin and drawing the next frame add a few seconds under the sanitizers; the
// optimised program reports within a second of the limit.
TEST_F(AppWindowPlugins, APluginCommandInsideALongUnionIsStoppedAtItsLimit) {
  using namespace std::chrono_literals;
  InstallUniter();
  EscWatcher::Clock::time_point started;
  std::vector<Step> steps{PluginsLoaded(), SpheresMade()};
  steps.push_back(Do([&] {
    started = EscWatcher::Clock::now();
    Impl().plugin_coordinator->Apply(application::RunPluginCommandAction{"uniter", "unite-late"});
  }));
  steps.push_back(WaitFor([this] { return !Presentation().last_error.empty(); }, "the command's report"));
  steps.push_back(Do([&] {
    const auto took = EscWatcher::Clock::now() - started;
    EXPECT_GE(took, 60s);
    EXPECT_LT(took, 68s);
    EXPECT_TRUE(Presentation().last_error.starts_with("Script stopped: it ran longer than its 60 s time limit"))
        << Presentation().last_error;
    EXPECT_EQ(RootGroups(), kUnitedSpheres);
  }));
  steps.push_back(Frames(3));
  steps.push_back(Do([this] { EXPECT_TRUE(Impl().gui.IsModalActive()); }));
  EXPECT_EQ(Run({}, std::move(steps)), 0);
}

TEST_F(AppWindowPlugins, AWideWindowShowsAPluginToolsIconButtonOnTheToolBar) {
  // Wide enough for every built-in tool and the plugin's button, so nothing moves into "More tools".
  window_desc_.width = 1800;
  const std::filesystem::path plugin = folder_ / "data" / "plugins" / "marker";
  std::filesystem::create_directories(plugin / "icons");
  ASSERT_TRUE(WriteStringToFile(plugin / "plugin.json", kMarkerManifest));
  ASSERT_TRUE(WriteStringToFile(plugin / "index.js", kMarkerSource));
  ASSERT_TRUE(WriteStringToFile(plugin / "icons" / "mark.svg", kMarkerIcon));
  const auto tool_button_hovered = [] {
    const ImGuiWindow* bar = ImGui::FindWindowByName("Tool bar");
    for (int index = 0; index < 64; ++index) {
      if (ImGui::GetCurrentContext()->HoveredId == ImHashStr("##tool", 0, ImHashData(&index, sizeof(index), bar->ID))) {
        return true;
      }
    }
    return false;
  };
  std::vector<Step> steps{PluginsLoaded(), Frames(3)};
  steps.push_back(Do([this] {
    EXPECT_EQ(ImGui::FindWindowByName("Tool bar")->Size.x, window_.width / platform::PixelScale());
    EXPECT_EQ(ImGui::GetCurrentContext()->OpenPopupStack.Size, 0);
  }));
  // From the right end of the bar leftwards, the first button under the pointer is the last entry: the plugin's.
  auto x = std::make_shared<float>(-1.0f);
  steps.push_back(WaitFor(
      [this, x, tool_button_hovered] {
        ImGuiWindow* bar = ImGui::FindWindowByName("Tool bar");
        if (*x >= 0 && tool_button_hovered()) return true;
        *x = *x < 0 ? bar->Pos.x + bar->Size.x - 8 : *x - 6;
        const float scale = platform::PixelScale();
        MoveTo(*x * scale, (bar->Pos.y + bar->Size.y * 0.5f) * scale);
        return false;
      },
      "a tool button under the pointer", 400));
  steps.push_back(Frames(40));
  steps.push_back(Do([this] {
    SaveScreenshot("plugin_tool_button_hovered");
    // The button carries the plugin's own icon, not the stand-in.
    EXPECT_TRUE(gui::IconTexture("plugin/marker/mark", 24.0f).has_value());
    EXPECT_EQ(ImGui::FindWindowByName("More tools"), nullptr) << "nothing overflowed";
    Click(ImGui::GetIO().MousePos.x * platform::PixelScale(), ImGui::GetIO().MousePos.y * platform::PixelScale());
  }));
  steps.push_back(WaitFor([this] { return PluginCommandChecked("marker", "mark"); },
                          "the Mark tool selected by its tool-bar button"));
  steps.push_back(Frames(3));
  steps.push_back(Do([this] { SaveScreenshot("plugin_tool_button_selected"); }));
  EXPECT_EQ(Run({}, std::move(steps)), 0);
}

// An importer of ".xyz" files, each one point that becomes an edge from the origin.
constexpr std::string_view kXyzManifest =
    R"({"id": "xyz", "name": "XYZ", "version": "1.0.0", "apiVersion": 1, "permissions": {}})";
constexpr std::string_view kXyzSource = R"(
export function activate(context) {
  const model = quarvel.activeModel;
  context.registerImporter({ id: "xyz", name: "XYZ Point", extensions: ["xyz"], import: (file) => {
    const [x, y, z] = file.readText().trim().split(/\s+/).map(Number);
    model.activeEntities.addEdges([[0, 0, 0], [x, y, z]]);
  } });
}
)";

TEST_F(AppWindowPlugins, AFileDroppedOnTheWindowGoesToThePluginThatImportsIt) {
  const std::filesystem::path plugin = folder_ / "data" / "plugins" / "xyz";
  std::filesystem::create_directories(plugin);
  ASSERT_TRUE(WriteStringToFile(plugin / "plugin.json", kXyzManifest));
  ASSERT_TRUE(WriteStringToFile(plugin / "index.js", kXyzSource));
  const std::filesystem::path dropped = folder_ / "corner.xyz";
  ASSERT_TRUE(WriteStringToFile(dropped, "3 4 0\n"));
  auto undo_steps = std::make_shared<uint64_t>(0);
  const auto edges = [this] { return Impl().session.GetModel().GetRootEntities().GetEdges(); };
  std::vector<Step> steps{
      PluginsLoaded(), Do([this, undo_steps] { *undo_steps = Impl().session.GetModel().GetUndoCount(); }),
      RealDrop(dropped), WaitFor([edges] { return !edges().empty(); }, "the imported edge"), Frames(3)};
  steps.push_back(Do([this, edges, undo_steps] {
    SaveScreenshot("plugin_import_dropped");
    const model::Model& model = Impl().session.GetModel();
    ASSERT_EQ(edges().size(), 1u);
    EXPECT_DOUBLE_EQ(edges().front().GetLength({}), 5.0);
    EXPECT_EQ(model.GetUndoCount(), *undo_steps + 1) << "the import is one step";
    EXPECT_EQ(model.GetUndoName(), "Import XYZ Point");
    EXPECT_EQ(PluginState().last_error, "");
  }));
  EXPECT_EQ(Run({}, std::move(steps)), 0);
}

// A plugin installed from a zip archive the way the extensions window asks for it: the package dialog, the prompt,
// the answer; its command then runs from the Extensions menu, and after a restart it runs from its verified copy.
TEST_F(AppWindowPlugins, APluginInstalledFromAZipRunsFromTheExtensionsMenuAndAfterARestart) {
  constexpr int32_t kEscapeKey = 256;
  const std::string manifest = R"({"id": "greeter", "name": "Greeter", "version": "1.2.0", "apiVersion": 1,
    "author": "Ann", "description": "Says hello", "permissions": {"files.dialog": true}})";
  const std::string source = R"(export function activate(context) {
  context.registerCommand({ id: "greet", title: "Greet", run: () => context.showMessage("Hello from a zip") });
})";
  const std::vector<zip::Entry> entries = {{"greeter/plugin.json", {manifest.begin(), manifest.end()}},
                                           {"greeter/index.js", {source.begin(), source.end()}}};
  const std::vector<uint8_t> archive = *zip::WriteArchive(entries);
  const std::filesystem::path zip_path = folder_ / "greeter.zip";
  ASSERT_TRUE(WriteStringToFile(zip_path, std::string(archive.begin(), archive.end())));
  const auto greeter = [this]() -> std::optional<extensions::PluginPresentation> {
    const application::PresentationState state = PluginState();
    const auto found = std::ranges::find(state.plugins, "greeter", &extensions::PluginPresentation::id);
    if (found == state.plugins.end()) return std::nullopt;
    return *found;
  };
  // Opens the Extensions menu, then Greeter's submenu, and clicks "Greet".
  const auto run_from_menu = [this, greeter](std::vector<Step>& steps, const std::string& shot) {
    auto menu = std::make_shared<ImGuiWindow*>(nullptr);
    auto submenu = std::make_shared<ImGuiWindow*>(nullptr);
    steps.push_back(OpenExtensionsMenu(menu));
    steps.push_back(Frames(2));
    steps.push_back(HoverItem([menu] { return *menu; }, [] { return std::string("Greeter"); }));
    steps.push_back(WaitFor(
        [menu, submenu] {
          *submenu = FrontPopup();
          return *submenu != nullptr && *submenu != *menu;
        },
        "Greeter's submenu"));
    steps.push_back(HoverItem([submenu] { return *submenu; }, [] { return std::string("Greet"); }));
    steps.push_back(Frames(2));
    steps.push_back(Do([this, shot] {
      SaveScreenshot(shot);
      Click(ImGui::GetIO().MousePos.x, ImGui::GetIO().MousePos.y);
    }));
    steps.push_back(
        WaitFor([this] { return PluginState().notification_text == "Hello from a zip"; }, "Greeter's answer"));
    steps.push_back(Do([greeter] { EXPECT_EQ(greeter()->error, ""); }));
  };

  std::vector<Step> steps{PluginsLoaded()};
  // "Install plugin..." opens the package dialog; the user picks the archive in it.
  steps.push_back(Do([this] { Impl().plugin_coordinator->Apply(application::RequestPluginInstallAction{}); }));
  steps.push_back(WaitFor([this] { return Impl().gui.IsModalActive(); }, "the Install plugin dialog"));
  steps.push_back(Frames(2));
  steps.push_back(Do([this] { SaveScreenshot("install_plugin_dialog"); }));
  // The dialog is the App's own; its answer reaches the coordinator as the chosen path below.
  steps.push_back(Do([this] { Key(kEscapeKey); }));
  steps.push_back(WaitFor([this] { return !Impl().gui.IsModalActive(); }, "the dialog closed"));
  steps.push_back(Do([this, zip_path] {
    Impl().plugin_coordinator->CompleteDialog(extensions::PluginDialogKind::kInstall, zip_path);
    const std::optional<extensions::InstallPrompt> prompt = PluginState().plugin_install_prompt;
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->name, "Greeter");
    EXPECT_EQ(prompt->version, "1.2.0");
    EXPECT_EQ(prompt->permissions,
              std::vector<std::string>{"Show file dialogs, and read or write the files you choose"});
    EXPECT_EQ(prompt->digest.size(), 64u);
    EXPECT_EQ(prompt->catalog_verdict, 0);
    EXPECT_FALSE(prompt->installed_version);
    // The confirmation's "Install".
    Impl().plugin_coordinator->Apply(application::ConfirmPluginInstallAction{true});
  }));
  steps.push_back(WaitFor([greeter] { return greeter().has_value(); }, "Greeter installed"));
  steps.push_back(Do([this, greeter] {
    EXPECT_FALSE(PluginState().plugin_install_prompt);
    EXPECT_EQ(greeter()->version, "1.2.0");
  }));
  run_from_menu(steps, "installed_plugin_in_extensions_menu");
  EXPECT_EQ(Run({}, std::move(steps)), 0);
  const std::filesystem::path installed = folder_ / "data" / "plugins" / "greeter";
  EXPECT_EQ(ReadFileToString(installed / ".quarvel-install").size(), 64u);

  // The next start loads it from the folder, checked against its install record.
  std::vector<Step> restarted{PluginsLoaded()};
  restarted.push_back(Do([greeter] {
    ASSERT_TRUE(greeter());
    EXPECT_EQ(greeter()->error, "");
    EXPECT_EQ(greeter()->digest.size(), 64u);
  }));
  run_from_menu(restarted, "installed_plugin_after_restart");
  EXPECT_EQ(Run({}, std::move(restarted)), 0);
}

}  // namespace
}  // namespace app::window_test
