#include <gtest/gtest.h>
#include <imgui.h>

#include "GuiFixture.h"
#include "gui/InterfaceIcons.h"

namespace gui_test {
namespace {

class InterfaceIconsTest : public GuiTest {
 protected:
  // How far the header moves the cursor down in a window of that height.
  float HeaderHeight(float window_height) {
    float height = 0;
    Frame(EditablePresentation(), [&] {
      ImGui::SetNextWindowPos({100, 100});
      ImGui::SetNextWindowSize({300, window_height});
      ImGui::Begin(window_height < 160 ? "Short" : "Tall");
      const float top = ImGui::GetCursorPosY();
      gui::DrawIconSectionHeader(gui::InterfaceIcon::kModel, "Nothing here", "Add something first.");
      height = ImGui::GetCursorPosY() - top;
      ImGui::End();
    });
    return height;
  }
};

TEST_F(InterfaceIconsTest, ShortWindowsGetTheCompactHeader) {
  const float compact = HeaderHeight(120);
  const float tall = HeaderHeight(400);
  // The compact header is two lines; the tall one adds the 40-pixel tile above them.
  EXPECT_LT(compact, 50.0f);
  EXPECT_GE(tall - compact, 40.0f);
}

}  // namespace
}  // namespace gui_test
