/*
 * Draws whole interface frames offscreen and compares single pixels with theme colours, so a
 * shifted bar or bubble shows up as a wrong colour at a fixed spot. A test fills a
 * PresentationState, passes it through the fixture's Settle or Frame and reads the target back.
 * The coordinates depend on the fixture's window size. The PNG files are output for people; no
 * check reads them.
 */
#include <gtest/gtest.h>

#include "GuiFixture.h"
#include "gui/theme/Theme.h"

namespace gui_test {
namespace {

struct Rgb {
  int r, g, b;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Lets GoogleTest print the colours when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Rgb& color) {
  return out << "(" << color.r << ", " << color.g << ", " << color.b << ")";
}

class FrameImageTest : public GuiTest {
 protected:
  Rgb PixelAt(const std::vector<uint8_t>& pixels, int x, int y) const {
    // Rows run top to bottom with four bytes a pixel: in a target 100 wide, pixel (2, 1) starts at
    // byte 408. Alpha is left out.
    const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
    return {pixels[at], pixels[at + 1], pixels[at + 2]};
  }
};

Rgb Role(gui::theme::Role role) {
  const uint32_t color = gui::theme::GetColor(role);
  // The colour is packed as 0xRRGGBB, so 0x336699 gives 51, 102, 153. Red is not masked and relies
  // on the top byte being zero.
  return {static_cast<int>(color >> 16), static_cast<int>((color >> 8) & 0xFF), static_cast<int>(color & 0xFF)};
}

TEST_F(FrameImageTest, MenuBarToolBarAndStatusBarFrameThe3dView) {
  application::PresentationState presentation = EditablePresentation();
  presentation.document_name = "Birdhouse";
  presentation.modified = true;
  // Moves the selection from Select to Line, in step with active_tool below.
  presentation.tool_entries[1].selected = true;
  presentation.tool_entries[0].selected = false;
  presentation.active_tool = "Line";
  presentation.guidance = "Select the start point.";
  static const std::string_view kSteps[] = {"Start", "End"};
  presentation.tool_steps = {kSteps[0], kSteps[1]};
  presentation.tool_step = 1;
  presentation.tool_examples = {{"1.5m", "Length"}};
  presentation.tool_shortcuts = {{.keys = {"SHIFT", "", ""}, .action = "Lock direction"}};
  presentation.tool_modes = {{"Copy", true}};
  presentation.measurement_state = 1;
  presentation.measurement_label = "Length";
  presentation.measurement_text = "2.40 m";
  Settle(presentation);
  WritePng(GUI_TEST_OUTPUT_DIR "/frame.png");

  const std::vector<uint8_t> pixels = ReadPixels();
  // Right of the menus, the tool buttons and the status texts.
  EXPECT_EQ(PixelAt(pixels, 700, 4), Role(gui::theme::Role::kWindow));
  EXPECT_EQ(PixelAt(pixels, 700, 40), Role(gui::theme::Role::kWindow));
  EXPECT_EQ(PixelAt(pixels, 700, 597), Role(gui::theme::Role::kWindow));
  // The line under the tool bar and over the status bar.
  EXPECT_EQ(PixelAt(pixels, 700, 24 + 59), Role(gui::theme::Role::kSeparator));
  EXPECT_EQ(PixelAt(pixels, 700, 566), Role(gui::theme::Role::kSeparator));
  // The 3D view stays clear.
  EXPECT_EQ(PixelAt(pixels, 500, 300), (Rgb{201, 204, 207}));
}

TEST_F(FrameImageTest, ANotificationShowsForFourSecondsAndANewOneShowsAgain) {
  application::PresentationState presentation = EditablePresentation();
  presentation.notification_text = "Exported 3 files.";
  presentation.notification_serial = 1;
  // Inside the bubble, under its text: 24 pixels above the 3D view's bottom at 566, in the view's middle.
  auto bubble_shown = [&] {
    // Each call advances the interface by frame_seconds_, so the number of calls decides how much
    // time has passed.
    Frame(presentation);
    const application::ViewportRect view = *gui_->ViewportRect();
    return PixelAt(ReadPixels(), static_cast<int>(view.x + view.width / 2), 566 - 24 - 4) ==
           Role(gui::theme::Role::kPopup);
  };
  EXPECT_TRUE(bubble_shown());
  WritePng(GUI_TEST_OUTPUT_DIR "/notification.png");
  frame_seconds_ = 1.0;
  for (int second = 0; second < 3; ++second) EXPECT_TRUE(bubble_shown()) << second;
  // Three seconds have passed since the first frames, and this step goes beyond the fourth.
  frame_seconds_ = 1.5;
  EXPECT_FALSE(bubble_shown());
  // The text is unchanged; the new serial alone brings the bubble back.
  presentation.notification_serial = 2;
  EXPECT_TRUE(bubble_shown());
}

}  // namespace
}  // namespace gui_test
