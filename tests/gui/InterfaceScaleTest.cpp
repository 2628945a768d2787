// The interface drawn at content scale 1 in a 1200 x 800 window and at scale 2 in a 2400 x 1600 one: every size the
// bars and panels place comes from a design size, so each must come out twice as large. A gap, an icon or a panel
// part left at its design size shows as a mismatch.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "GuiFixture.h"
#include "application/presentation/ModelLists.h"
#include "detail/LayersPanel.h"
#include "detail/OutlinerPanel.h"
#include "detail/PropertiesPanel.h"
#include "detail/ScenesPanel.h"
#include "detail/SoftenEdgesPanel.h"
#include "foundation/feedback/FeedbackSender.h"
#include "foundation/http/Transport.h"
#include "gui/theme/Theme.h"
#include "model/Model.h"
#include "model/ModelBuilder.h"
#include "sun/SunPanel.h"
#include "tools/Selection.h"

namespace gui_test {
namespace {

// Posts nothing: the sender only makes the status bar's Feedback button show.
class IdleTransport final : public http::Transport {
 public:
  void Send(http::Request) override {}
  std::optional<http::PostResult> Poll() override { return std::nullopt; }
};

struct IconQuad {
  float side;      // logical pixels on screen
  int32_t pixels;  // the texture's width
};

// What one scale's frames placed.
struct Layout {
  float width = 0;
  // The status bar's vertical separators, by distance from the window's right edge.
  std::vector<float> separators;
  std::vector<IconQuad> tool_bar_icons;
  std::vector<IconQuad> status_bar_icons;
  // The content each panel's tab drew, by the command that selected it.
  std::map<std::string, ImVec2> panels;
};

int32_t TextureWidth(ImTextureID texture) {
  GLint width = 0;
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<intptr_t>(texture)));
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  return width;
}

// The window's image quads: every command drawn with a texture other than the font atlas.
std::vector<IconQuad> IconQuads(const char* window_name) {
  std::vector<IconQuad> quads;
  const ImGuiWindow* window = ImGui::FindWindowByName(window_name);
  if (window == nullptr) return quads;
  const ImDrawList& list = *window->DrawList;
  for (const ImDrawCmd& command : list.CmdBuffer) {
    if (command.TextureId == ImGui::GetIO().Fonts->TexID || command.ElemCount == 0) continue;
    // An image is the last quad of its command.
    const ImDrawVert& first = list.VtxBuffer[static_cast<int>(command.VtxOffset + list.IdxBuffer[command.IdxOffset])];
    float right = first.pos.x;
    for (unsigned element = 0; element < command.ElemCount; ++element) {
      right = std::max(
          right,
          list.VtxBuffer[static_cast<int>(command.VtxOffset + list.IdxBuffer[command.IdxOffset + element])].pos.x);
    }
    quads.push_back({right - first.pos.x, TextureWidth(command.TextureId)});
  }
  return quads;
}

// The status bar's separators: thin vertical lines in the separator colour, each drawn as one quad of four vertices
// in a run of its own (the measurement box's border in that colour is one long run), by distance from the window's
// right edge.
std::vector<float> StatusBarSeparators(float display_width) {
  std::vector<float> lines;
  const ImGuiWindow* window = ImGui::FindWindowByName("Status bar");
  if (window == nullptr) return lines;
  const ImU32 colour = gui::theme::GetColorU32(gui::theme::Role::kSeparator);
  const ImVector<ImDrawVert>& vertices = window->DrawList->VtxBuffer;
  for (int start = 0; start < vertices.Size;) {
    int end = start;
    while (end < vertices.Size && vertices[end].col == colour) ++end;
    if (end - start == 4) {
      float left = vertices[start].pos.x;
      float right = left;
      float top = vertices[start].pos.y;
      float bottom = top;
      for (int index = start; index < end; ++index) {
        left = std::min(left, vertices[index].pos.x);
        right = std::max(right, vertices[index].pos.x);
        top = std::min(top, vertices[index].pos.y);
        bottom = std::max(bottom, vertices[index].pos.y);
      }
      if (right - left < 4 && bottom - top > 4) lines.push_back(display_width - (left + right) / 2);
    }
    start = std::max(end, start + 1);
  }
  std::ranges::sort(lines);
  return lines;
}

class InterfaceScaleTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    model::ModelBuilder builder;
    builder.AddLayer("Walls", {.red = 1.0f}, true);
    builder.AddLayer("Roof", {.blue = 1.0f}, true);
    const model::ComponentDefinition inner = builder.AddComponentDefinition("Door");
    const model::ComponentDefinition outer = builder.AddComponentDefinition("House");
    builder.AddGroup(outer.GetEntities(), "Door", inner, {}, std::nullopt, false);
    builder.AddGroup(builder.RootEntities(), "House", outer, {}, std::nullopt, false);
    auto built = builder.Build();
    ASSERT_TRUE(built.has_value());
    model_ = std::move(*built);

    presentation_ = EditablePresentation();
    presentation_.model_serial = 1;
    const model::InstancePath root = *model::InstancePath::Root(model_);
    presentation_.outliner_state = {
        .root_path = root, .selection = std::make_shared<const tools::Selection>(root), .editable = true};
    presentation_.layers =
        std::make_shared<const std::vector<application::LayerPresentation>>(application::DescribeLayers(model_));
    presentation_.scene_names = {"Street", "Garden"};
    presentation_.scene_saves_layers = {true, true};
    presentation_.current_scene = 0;
    presentation_.sun.real_sun = true;
    presentation_.selection_summary = "2 groups";
    static const std::string_view kSteps[] = {"First corner", "Opposite corner"};
    presentation_.tool_steps = {kSteps[0], kSteps[1]};
    presentation_.tool_examples = {{"2m,3m", "Size"}};
    presentation_.tool_shortcuts = {{.keys = {"CTRL", "", ""}, .action = "Copy"}};
    gui_->SetFeedbackSender(
        std::make_unique<feedback::FeedbackSender>(std::make_unique<IdleTransport>(), "https://example.org/report"),
        "linux");
  }

  // The scale is the process's: the tests after this one start at the design size.
  void TearDown() override {
    gui::theme::SetContentScale(1.0f);
    GuiTest::TearDown();
  }

  void Run(const char* command) {
    gui_->RequestCommandRun(command);
    Settle(presentation_);
    ASSERT_TRUE(gui_->CommandResult().has_value()) << command;
    EXPECT_TRUE(gui_->CommandResult()->success) << command << ": " << gui_->CommandResult()->text;
  }

  enum class TabState { kClosed, kBehind, kShown };
  // How the last frame drew the panel's tab.
  static TabState StateOf(std::string_view title) {
    ImGuiContext& context = *ImGui::GetCurrentContext();
    for (int index = 0; index < context.TabBars.GetMapSize(); ++index) {
      const ImGuiTabBar* bar = context.TabBars.TryGetMapData(index);
      if (bar == nullptr) continue;
      for (const ImGuiTabItem& tab : bar->Tabs) {
        if (tab.LastFrameVisible == context.FrameCount && std::string_view(bar->GetTabName(&tab)) == title) {
          return bar->VisibleTabId == tab.ID ? TabState::kShown : TabState::kBehind;
        }
      }
    }
    return TabState::kClosed;
  }

  // The pane's content window that the last frame drew: the selected tab's.
  static const ImGuiWindow* ShownContent(std::string_view pane) {
    for (const ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
      const std::string_view name = window->Name;
      if (window->Active && name.starts_with(pane) && name.find("/##Content_") != std::string_view::npos) return window;
    }
    return nullptr;
  }

  Layout DrawAt(float scale) {
    content_scale_ = scale;
    width_ = static_cast<int32_t>(1200 * scale);
    height_ = static_cast<int32_t>(800 * scale);
    Layout layout{.width = static_cast<float>(width_)};
    Settle(presentation_);
    for (int frame = 0; frame < 3; ++frame) Frame(presentation_);
    layout.separators = StatusBarSeparators(layout.width);
    layout.tool_bar_icons = IconQuads("Tool bar");
    layout.status_bar_icons = IconQuads("Status bar");
    struct Tab {
      const char* command;
      const char* title;
      const char* pane;
    };
    for (const Tab& tab : {Tab{"window.outliner", gui::detail::kOutlinerTitle, "##UpperPane"},
                           Tab{"window.scenes", gui::detail::kScenesTitle, "##UpperPane"},
                           Tab{"window.layers", gui::detail::kLayersTitle, "##UpperPane"},
                           Tab{"window.properties", gui::detail::kPropertiesTitle, "##LowerPane"},
                           Tab{"window.sun", gui::detail::kSunTitle, "##LowerPane"},
                           Tab{"window.soften_edges", gui::detail::kSoftenEdgesTitle, "##LowerPane"}}) {
      SCOPED_TRACE(tab.command);
      // The command closes an open panel; run again, it opens it with its tab selected.
      if (StateOf(tab.title) != TabState::kClosed) Run(tab.command);
      Run(tab.command);
      EXPECT_EQ(StateOf(tab.title), TabState::kShown);
      // A window measures its content as it ends a frame and reports it from the next one.
      for (int frame = 0; frame < 3; ++frame) Frame(presentation_);
      const ImGuiWindow* content = ShownContent(tab.pane);
      if (content != nullptr) layout.panels[tab.command] = content->ContentSize;
    }
    return layout;
  }

  model::Model model_;
  application::PresentationState presentation_;
};

TEST_F(InterfaceScaleTest, AtTwiceTheScaleGapsIconsAndPanelsAreTwiceAsLarge) {
  const Layout one = DrawAt(1.0f);
  WritePng(GUI_TEST_OUTPUT_DIR "/interface_scale_1.png");
  const Layout two = DrawAt(2.0f);
  WritePng(GUI_TEST_OUTPUT_DIR "/interface_scale_2.png");
  // Texts are set in fonts baked at twice the size, whose widths may round apart by a pixel or so.
  constexpr float kTextSlack = 3.0f;

  // The Feedback button's, the selection summary's and the tool steps' separators.
  ASSERT_EQ(one.separators.size(), 3u);
  ASSERT_EQ(two.separators.size(), one.separators.size());
  for (size_t index = 0; index < one.separators.size(); ++index) {
    EXPECT_NEAR(two.separators[index], 2 * one.separators[index], kTextSlack) << "separator " << index;
  }

  // Each icon is drawn twice as large from a texture made at its drawn size, not stretched.
  ASSERT_EQ(one.tool_bar_icons.size(), 3u) << "Select, Line and Rectangle";
  ASSERT_EQ(one.status_bar_icons.size(), 1u) << "Feedback";
  for (const auto& [at_one, at_two] :
       {std::pair{one.tool_bar_icons, two.tool_bar_icons}, std::pair{one.status_bar_icons, two.status_bar_icons}}) {
    ASSERT_EQ(at_two.size(), at_one.size());
    for (size_t index = 0; index < at_one.size(); ++index) {
      EXPECT_FLOAT_EQ(at_two[index].side, 2 * at_one[index].side) << index;
      EXPECT_EQ(at_one[index].pixels, static_cast<int32_t>(std::ceil(at_one[index].side))) << index;
      EXPECT_EQ(at_two[index].pixels, static_cast<int32_t>(std::ceil(at_two[index].side))) << index;
    }
  }
  EXPECT_FLOAT_EQ(one.tool_bar_icons.front().side, 24.0f);

  ASSERT_EQ(one.panels.size(), 6u);
  ASSERT_EQ(two.panels.size(), one.panels.size());
  for (const auto& [command, size] : one.panels) {
    const ImVec2 doubled = two.panels.at(command);
    EXPECT_NEAR(doubled.x, 2 * size.x, kTextSlack) << command;
    EXPECT_NEAR(doubled.y, 2 * size.y, kTextSlack) << command;
  }
}

}  // namespace
}  // namespace gui_test
