#include <gtest/gtest.h>
#include <imgui.h>

#include "GuiFixture.h"
#include "gui/ChoiceControls.h"
#include "gui/FormLayout.h"
#include "gui/ValueFields.h"

namespace gui_test {
namespace {

class FormLayoutTest : public GuiTest {
 protected:
  // Runs the body inside a window of its own during one frame.
  template <typename Body>
  void InWindow(Body body) {
    ResizeTarget();
    gui_->NewFrame({.width = width_, .height = height_, .duration = 1.0 / 60.0, .pixel_scale = 1.0f});
    (void)gui_->Draw(EditablePresentation(), std::nullopt);
    ImGui::SetNextWindowPos({100, 100});
    ImGui::SetNextWindowSize({400, 300});
    ImGui::Begin("Form");
    body();
    ImGui::End();
    gui_->Render();
  }
};

TEST_F(FormLayoutTest, LabelsPlaceControlsByTheInnermostLayout) {
  InWindow([] {
    const float start = ImGui::GetCursorPosX();
    gui::BeginLabeledControl("Name", true);
    EXPECT_EQ(ImGui::GetCursorPosX(), start + gui::kPropertyLabelWidth + ImGui::GetStyle().ItemSpacing.x);
    ImGui::Button("##control");
    ImGui::PopID();
    // A label that is all id shows nothing and leaves no gap.
    gui::BeginLabeledControl("##search", true);
    EXPECT_EQ(ImGui::GetCursorPosX(), start);
    ImGui::Button("##control");
    ImGui::PopID();

    ASSERT_TRUE(gui::BeginPropertyTable("form"));
    gui::BeginLabeledControl("Width", true);
    EXPECT_EQ(ImGui::TableGetColumnIndex(), 1);
    ImGui::Button("##control");
    ImGui::PopID();
    ASSERT_TRUE(gui::BeginColumns("pair", 0));
    EXPECT_EQ(ImGui::TableGetColumnCount(), 1);
    const float cell = ImGui::GetCursorPosX();
    gui::BeginLabeledControl("X", true);
    EXPECT_EQ(ImGui::GetCursorPosX(), cell + gui::kPropertyLabelWidth + ImGui::GetStyle().ItemSpacing.x);
    ImGui::Button("##control");
    ImGui::PopID();
    gui::EndPropertyTable();
    // Back in the property table once the columns end.
    gui::BeginLabeledControl("Height", true);
    EXPECT_EQ(ImGui::TableGetColumnIndex(), 1);
    ImGui::Button("##control");
    ImGui::PopID();
    gui::FieldError("Too large");
    EXPECT_EQ(ImGui::TableGetColumnIndex(), 1);
    gui::EndPropertyTable();
  });
}

TEST_F(FormLayoutTest, FieldsThatFillTheirCellSpanTheValueColumnFromTheFirstFrame) {
  // A table of a text field and a colour swatch: neither measures any width of its own.
  for (int frame = 0; frame < 3; ++frame) {
    InWindow([frame] {
      const float available = ImGui::GetContentRegionAvail().x;
      ASSERT_TRUE(gui::BeginPropertyTable("Layer", gui::kPropertyLabelWidth));
      std::string name = "Layer 1";
      (void)gui::TextField("Name", name, {.hint = "", .enterOnly = true});
      EXPECT_GT(ImGui::GetItemRectSize().x, available - gui::kPropertyLabelWidth - 24) << "frame " << frame;
      std::array<float, 4> color{1, 0, 0, 1};
      (void)gui::ColorField("Color", color, false);
      gui::EndPropertyTable();
    });
  }
}

}  // namespace
}  // namespace gui_test
