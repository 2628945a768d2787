/*
 * Checks global interface state that outlives a single frame: the style colours, the light or dark
 * theme, the content scale and the window layout file. Theme and scale changes are set first and
 * read back after a drawn frame, because the interface applies them there. The layout test runs a
 * Gui of its own through its full life, from Initialize to Shutdown, and then reads the file from
 * disk.
 */
#include <gtest/gtest.h>
#include <imgui.h>

#include <fstream>
#include <sstream>

#include "GuiFixture.h"
#include "gui/theme/Theme.h"
#include "services/preferences/Preferences.h"

namespace gui_test {
namespace {

// Returns an empty string when the file can't be opened, so a missing file simply contains nothing
// to find.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ThemeAndStateTest : public GuiTest {};

TEST_F(ThemeAndStateTest, ApplyingLightThenDarkRestoresEveryStyleColour) {
  Frame(EditablePresentation());
  gui::theme::Apply(false);
  // GetStyle returns a reference to the live style, so a copy is needed; a reference would change
  // with the theme and make every comparison below pass.
  const ImGuiStyle dark = ImGui::GetStyle();
  gui::theme::Apply(true);
  EXPECT_TRUE(gui::theme::IsLight());
  EXPECT_NE(ImGui::GetStyle().Colors[ImGuiCol_WindowBg].x, dark.Colors[ImGuiCol_WindowBg].x);
  gui::theme::Apply(false);
  for (int color = 0; color < ImGuiCol_COUNT; ++color) {
    EXPECT_EQ(ImGui::GetStyle().Colors[color].x, dark.Colors[color].x) << ImGui::GetStyleColorName(color);
    EXPECT_EQ(ImGui::GetStyle().Colors[color].w, dark.Colors[color].w) << ImGui::GetStyleColorName(color);
  }
  EXPECT_FLOAT_EQ(dark.Colors[ImGuiCol_TextSelectedBg].w, 0.22f);

  // Turning dimming off makes the backdrop behind modals fully transparent, and turning it on must
  // bring back the theme's own opacity.
  gui::theme::SetModalDimming(false);
  EXPECT_EQ(ImGui::GetStyle().Colors[ImGuiCol_ModalWindowDimBg].w, 0.0f);
  gui::theme::SetModalDimming(true);
  EXPECT_FLOAT_EQ(ImGui::GetStyle().Colors[ImGuiCol_ModalWindowDimBg].w, 0.72f);
}

TEST_F(ThemeAndStateTest, ThemeFollowsPreferencesAndTheSystemAtTheNextFrame) {
  const application::PresentationState presentation = EditablePresentation();
  Frame(presentation);
  EXPECT_FALSE(gui::theme::IsLight());
  gui_->ApplyPreferences({.environment =
                              preferences::Environment{
                                  .backdrop = preferences::Backdrop::kPlain, .studioColor = {10, 20, 30}, .pbr = true},
                          .theme = theme::ThemeMode::kSystem});
  // The environment settings change at once, while the theme waits for the next frame.
  EXPECT_EQ(gui_->Environment(), (gui::EnvironmentSettings{.mode = 2, .backdrop = {10, 20, 30}, .shading = 1}));
  Frame(presentation);
  EXPECT_FALSE(gui::theme::IsLight());
  gui_->SetSystemTheme(true);
  // The system's change to light is only noted here; switching the style before the next frame
  // begins would be too early.
  EXPECT_FALSE(gui::theme::IsLight());
  Frame(presentation);
  EXPECT_TRUE(gui::theme::IsLight());
}

// The content scale bakes the fonts and sets the style and the fixed sizes at that many times their design sizes;
// going back bakes and sets them as they were, never scaling what was scaled already.
TEST_F(ThemeAndStateTest, TheContentScaleSizesTextBarsAndColumnAndGoesBack) {
  width_ = 1600;
  height_ = 900;
  const application::PresentationState presentation = EditablePresentation();
  struct Expected {
    float scale;
    float font;
    float heading;
    float padding_x;
    float column;
  };
  // The column is 340 pixels at the design size; twice that stays under 0.4 of the width.
  for (const Expected& expected : {Expected{1, 14, 24, 8, 340}, Expected{2, 28, 48, 16, 640},
                                   Expected{1.5f, 21, 36, 12, 510}, Expected{1, 14, 24, 8, 340}}) {
    SCOPED_TRACE(expected.scale);
    content_scale_ = expected.scale;
    Settle(presentation);
    Frame(presentation);
    EXPECT_EQ(gui::theme::ContentScale(), expected.scale);
    EXPECT_EQ(ImGui::GetFontSize(), expected.font);
    EXPECT_EQ(gui::theme::Font(gui::theme::FontFace::kBold, 24.0f)->FontSize, expected.heading)
        << "the feedback heading's face is baked at its own size";
    EXPECT_EQ(ImGui::GetStyle().FramePadding.x, expected.padding_x);
    const std::optional<application::ViewportRect> view = gui_->ViewportRect();
    ASSERT_TRUE(view.has_value());
    const float menu_bar = ImGui::GetFrameHeight();
    // At scale 2 the view starts 120 pixels below the menu bar, whose height is read from ImGui
    // because it follows the scaled font and padding.
    EXPECT_FLOAT_EQ(view->y, menu_bar + 60 * expected.scale) << "under the tool bar";
    EXPECT_FLOAT_EQ(view->y + view->height, 900 - 34 * expected.scale) << "over the status bar";
    EXPECT_FLOAT_EQ(1600 - view->width, expected.column) << "beside the column";
  }
}

TEST_F(ThemeAndStateTest, TheStateFileIsWrittenOnlyWhenPersisting) {
  const std::filesystem::path folder = std::filesystem::path(GUI_TEST_OUTPUT_DIR) / "state";
  std::filesystem::create_directories(folder);
  for (const bool persist : {false, true}) {
    const std::filesystem::path file = folder / (persist ? "persist.ini" : "automation.ini");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // Gui starts. It holds no "Moved" entry, which makes that entry proof of a later write.
    std::ofstream(file) << "[Window][Tool bar]\nPos=0,0\nSize=10,10\nCollapsed=0\n";
    {
      gui::Gui gui;
      gui.Initialize(1, {}, file, persist);
      gui.NewFrame({.width = 640, .height = 480, .duration = 1.0 / 60.0, .pixel_scale = 1.0f});
      (void)gui.Draw(EditablePresentation(), std::nullopt);
      // A window the seeded file doesn't know gives the layout something new to save.
      ImGui::SetNextWindowPos({40, 50});
      ImGui::Begin("Moved");
      ImGui::End();
      gui.Render();
      // The file is read only after shutdown, so a layout written as late as that still counts.
      gui.Shutdown();
    }
    const bool rewritten = ReadFile(file).find("[Window][Moved]") != std::string::npos;
    EXPECT_EQ(rewritten, persist) << file;
  }
}

}  // namespace
}  // namespace gui_test
