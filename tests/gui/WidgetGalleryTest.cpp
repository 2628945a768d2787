/*
 * Opens and closes the gallery window through its menu entry on a headless ImGui context, checking
 * that what it draws asks for no actions. Each Draw runs one frame and keeps the actions of that
 * frame, and Shown then asks ImGui about the window.
 */
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <vector>

#include "HeadlessImGuiTest.h"
#include "application/presentation/PresentationState.h"
#include "detail/WidgetGallery.h"

namespace gui::detail {
namespace {

class WidgetGalleryTest : public gui_test::HeadlessImGuiTest {
 protected:
  bool Shown() {
    // ImGui keeps a window it has once created, so finding it by name is not enough; Active tells
    // whether the latest frame submitted it.
    const ImGuiWindow* window = ImGui::FindWindowByName(kWidgetGalleryTitle);
    return window != nullptr && window->Active;
  }
  void Draw() {
    actions_ = Frame([this](std::vector<application::Action>&) { gallery_.Draw(presentation_); });
  }

  ImWidgetGallery gallery_;
  application::PresentationState presentation_;
  std::vector<application::Action> actions_;
};

TEST_F(WidgetGalleryTest, ItsEntryTogglesTheWindowWhichDrawsEveryWidgetAndAsksForNothing) {
  Draw();
  EXPECT_FALSE(Shown());
  MenuEntry entry = gallery_.GetMenuEntry();
  EXPECT_EQ(entry.checked, false);
  entry.action();
  // Without a materials list the material control offers the default material alone.
  for (int frame = 0; frame < 3; ++frame) Draw();
  EXPECT_TRUE(Shown());
  EXPECT_TRUE(actions_.empty());
  EXPECT_EQ(gallery_.GetMenuEntry().checked, true);
  EXPECT_FALSE(gallery_.material.has_value());
  EXPECT_EQ(gallery_.selected_part, "treads");
  // The entry is fetched anew, since its checked value was set when it was made.
  gallery_.GetMenuEntry().action();
  Draw();
  EXPECT_FALSE(Shown());
  // The values stay for the next opening.
  EXPECT_EQ(gallery_.steps, 14);
}

}  // namespace
}  // namespace gui::detail
