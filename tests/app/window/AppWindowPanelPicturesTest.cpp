// Each panel drawn over a small fixed model in the real window, compared pixel for pixel with its reference picture
// under tests/app/window/pictures. QUARVEL_WRITE_PICTURES=1 writes the pictures of the run there instead.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "AppWindowFixture.h"
#include "foundation/files/WholeFile.h"
#include "foundation/image/ImageDecode.h"
#include "model/ComponentDefinition.h"
#include "model/Entities.h"
#include "model/Group.h"
#include "model/Layer.h"
#include "model/Model.h"
#include "model/ModelBuilder.h"
#include "model/project/EncodeProject.h"
#include "platform/Window.h"
#include "render/ImageFiles.h"
#include "tools/Selection.h"

namespace app::window_test {
namespace pictures {
namespace {

const std::filesystem::path kPictures = QUARVEL_PANEL_PICTURES;
// Releases of the software rasteriser round a blend differently now and then, by a level or so in a few pixels;
// a changed panel differs by far more.
constexpr int kChannelSlack = 2;

// Two named groups, one inside the other, a third beside them on a layer of its own, and one painted material.
std::vector<uint8_t> SmallModel() {
  model::ModelBuilder builder;
  const model::Entities root = builder.RootEntities();
  const model::Material oak = builder.AddMaterial("Oak", {0.62f, 0.45f, 0.25f, 1.0f});
  const model::Layer walls = builder.AddLayer("Walls", {0.3f, 0.5f, 0.8f, 1.0f}, true);
  builder.AddLayer("Roof", {0.8f, 0.3f, 0.3f, 1.0f}, false);
  const model::ComponentDefinition lid = builder.AddComponentDefinition("lid");
  const model::ComponentDefinition crate = builder.AddComponentDefinition("crate");
  builder.AddGroup(crate.GetEntities(), "Lid", lid, {}, std::nullopt, false);
  builder.AddGroup(root, "Crate", crate, {}, oak, false);
  const model::Group shelf =
      builder.AddGroup(root, "Shelf", builder.AddComponentDefinition("shelf"), {}, std::nullopt, false);
  EXPECT_TRUE(builder.SetElementLayer(shelf, walls).has_value());
  auto built = builder.Build();
  EXPECT_TRUE(built.has_value());
  auto bytes = model::project::EncodeProject(*built, std::nullopt);
  EXPECT_TRUE(bytes.has_value());
  return std::move(*bytes);
}

constexpr std::string_view kScript =
    "// Lists the groups at the root.\n"
    "const groups = model.root.groups;\n"
    "for (const group of groups) {\n"
    "  console.log(group.name);\n"
    "}\n";

// The active window whose name holds `part`, or null.
const ImGuiWindow* WindowNamed(std::string_view part) {
  for (const ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
    if (window->Active && std::string_view(window->Name).find(part) != std::string_view::npos) return window;
  }
  return nullptr;
}

// The column's pane whose selected tab is titled `title`, or null.
const ImGuiWindow* PaneShowing(std::string_view title) {
  for (const char* name : {"##UpperPane", "##LowerPane"}) {
    ImGuiWindow* pane = ImGui::FindWindowByName(name);
    if (pane == nullptr || !pane->Active) continue;
    const ImGuiTabBar* bar = ImGui::GetCurrentContext()->TabBars.GetByKey(pane->GetID("##Tabs"));
    if (bar == nullptr) continue;
    for (const ImGuiTabItem& tab : bar->Tabs) {
      if (tab.ID == bar->SelectedTabId && std::string_view(bar->GetTabName(&tab)).find(title) != std::string::npos)
        return pane;
    }
  }
  return nullptr;
}

struct PanelCase {
  const char* picture;
  // Opens the panel; null for one open from the start.
  std::function<void(App::Impl&)> open;
  // The window the panel draws in, once it is shown.
  std::function<const ImGuiWindow*()> window;
};

class AppWindowPanelPictures : public AppWindowTest {
 protected:
  void SetUp() override {
    AppWindowTest::SetUp();
    window_desc_.width = 1280;
    window_desc_.height = 900;
  }
  Step Settled() {
    return WaitFor([this] { return Impl().gui.IsSettled() && !Impl().IsBusy(); }, "a settled layout");
  }
  Step Loaded() {
    return WaitFor([this] { return !Impl().IsBusy() && !Presentation().loading; }, "the loaded model");
  }

  // The window's pixels inside the rectangle (interface units), rows from the top.
  [[nodiscard]] image::ImageBitmap Cut(const ImRect& rect) const {
    const float scale = platform::PixelScale();
    const int left = std::clamp(static_cast<int>(rect.Min.x * scale), 0, window_.width);
    const int top = std::clamp(static_cast<int>(rect.Min.y * scale), 0, window_.height);
    const int right = std::clamp(static_cast<int>(rect.Max.x * scale), left, window_.width);
    const int bottom = std::clamp(static_cast<int>(rect.Max.y * scale), top, window_.height);
    image::ImageBitmap cut{right - left, bottom - top, {}};
    for (int y = top; y < bottom; ++y) {
      const auto row = window_.pixels.begin() + (static_cast<ptrdiff_t>(y) * window_.width + left) * 4;
      cut.pixels.insert(cut.pixels.end(), row, row + static_cast<ptrdiff_t>(cut.width) * 4);
    }
    for (size_t at = 3; at < cut.pixels.size(); at += 4) cut.pixels[at] = 255;
    return cut;
  }

  // Compares the panel's pixels with its reference; a mismatch keeps the run's picture beside the executable.
  void Check(const PanelCase& panel) {
    const ImGuiWindow* window = panel.window();
    ASSERT_NE(window, nullptr) << panel.picture << " is not shown";
    const image::ImageBitmap drawn = Cut(window->Rect());
    const std::filesystem::path reference = kPictures / (std::string(panel.picture) + ".png");
    if (std::getenv("QUARVEL_WRITE_PICTURES")) {
      auto written = render::WritePngFile(reference, drawn, false);
      EXPECT_TRUE(written.has_value()) << written.error();
      return;
    }
    const std::string bytes = ReadFileToString(reference);
    auto expected = image::DecodeRgba8(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    ASSERT_TRUE(expected.has_value()) << "no reference picture " << reference;
    const auto keep = [&] {
      std::filesystem::create_directories("screenshots");
      auto written = render::WritePngFile(std::filesystem::path("screenshots") / (std::string(panel.picture) + ".png"),
                                          drawn, false);
      EXPECT_TRUE(written.has_value()) << written.error();
    };
    if (expected->width != drawn.width || expected->height != drawn.height) {
      keep();
      FAIL() << panel.picture << " is " << drawn.width << "x" << drawn.height << ", its reference " << expected->width
             << "x" << expected->height;
    }
    size_t differing = 0;
    for (size_t at = 0; at < drawn.pixels.size(); at += 4) {
      differing += !std::equal(drawn.pixels.begin() + at, drawn.pixels.begin() + at + 3, expected->pixels.begin() + at,
                               [](uint8_t a, uint8_t b) { return std::abs(int{a} - int{b}) <= kChannelSlack; });
    }
    if (differing != 0) keep();
    EXPECT_EQ(differing, 0u) << panel.picture << " differs from " << reference << " in " << differing << " pixels";
  }
};

TEST_F(AppWindowPanelPictures, EachPanelDrawsItsReferencePicture) {
  // The Script Editor opens with the program, on a script of a few lines.
  const std::filesystem::path script = folder_ / "groups.js";
  std::ofstream(script) << kScript;
  std::filesystem::create_directories(folder_ / "data");
  std::ofstream(folder_ / "data" / "quarvel_gui.ini")
      << "[QuarvelScriptEditor][State]\nOpen=1\nFile=" << script.string() << "\n\n";

  const std::vector<PanelCase> panels{
      // A model with layers opens the Layers panel over the Outliner; closing it shows the Outliner again.
      {"layers", nullptr, [] { return PaneShowing("Layers"); }},
      {"outliner", [](App::Impl& app) { app.gui.RequestCommandRun("window.layers"); },
       [] { return PaneShowing("Outliner"); }},
      {"properties", nullptr, [] { return PaneShowing("Properties"); }},
      {"materials", [](App::Impl& app) { app.gui.RequestCommandRun("window.materials"); },
       [] { return PaneShowing("Materials"); }},
      {"script-editor", nullptr, [] { return WindowNamed("###Script Editor"); }},
      {"text-3d", [](App::Impl& app) { app.gui.RequestCommandRun("edit.text_3d.add"); },
       [] { return ImGui::FindWindowByName("3D Text"); }},
  };
  std::vector<Step> steps{
      Settled(),
      // A caret that blinks would make the picture depend on the moment it is taken.
      Do([] { ImGui::GetIO().ConfigInputTextCursorBlink = false; }),
      Do([this] { ASSERT_TRUE(Impl().session.OpenSample(SmallModel(), "Crate").has_value()); }),
      Loaded(),
      Do([this] {
        const std::vector<model::DrawingElement> crate{Impl().session.GetModel().GetRootEntities().GetGroups()[0]};
        ASSERT_TRUE(Impl().session.GetSelection().Apply(crate, tools::SelectionMode::kReplace).has_value());
      }),
  };
  for (const PanelCase& panel : panels) {
    if (panel.open) steps.push_back(Do([this, &panel] { panel.open(Impl()); }));
    steps.push_back(WaitFor([&panel] { return panel.window() != nullptr; }, panel.picture));
    steps.push_back(Frames(3));
    steps.push_back(Settled());
    steps.push_back(Frames(2));
    steps.push_back(Do([this, &panel] {
      SaveScreenshot("panel-" + std::string(panel.picture));
      Check(panel);
    }));
  }
  EXPECT_EQ(Run({}, std::move(steps)), 0);
}

}  // namespace
}  // namespace pictures
}  // namespace app::window_test
