/*
 * Covers the status bar in two ways: the joining of typing examples is tested as a plain function,
 * and a narrow window is rendered to see that hovering the bar brings up a tooltip with what
 * didn't fit.
 */
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "GuiFixture.h"
#include "detail/StatusBar.h"

namespace gui_test {
namespace {

TEST(StatusBar, TypingExamplesJoinWithCommasAndOr) {
  application::PresentationState presentation;
  EXPECT_EQ(gui::detail::JoinTypingExamples(presentation), "");
  presentation.tool_examples = {{"10", "Length"}};
  EXPECT_EQ(gui::detail::JoinTypingExamples(presentation), "10");
  presentation.tool_examples.push_back({"10,20", "Size"});
  EXPECT_EQ(gui::detail::JoinTypingExamples(presentation), "10 or 10,20");
  presentation.tool_examples.push_back({"3*", "Copies"});
  // Only the last pair is joined by "or". The comma inside "10,20" belongs to that example and
  // stays without a space after it.
  EXPECT_EQ(gui::detail::JoinTypingExamples(presentation), "10, 10,20 or 3*");
}

class StatusBarFrameTest : public GuiTest {};

TEST_F(StatusBarFrameTest, ANarrowBarShowsWhatItLeftOutInATooltip) {
  // Narrow enough that steps, instruction, example and key hints can't all fit on the bar.
  width_ = 420;
  application::PresentationState presentation = EditablePresentation();
  presentation.tool_shortcuts = {{.keys = {"CTRL", "SHIFT", ""}, .action = "Copy and lock"},
                                 {.keys = {"ALT", "", ""}, .action = "Toggle"}};
  presentation.tool_examples = {{"1.5m", "Length"}};
  static const std::string_view kSteps[] = {"Start", "Middle", "End"};
  presentation.tool_steps = {kSteps[0], kSteps[1], kSteps[2]};
  presentation.tool_step = 1;
  Settle(presentation);
  // Over the compact steps and the clipped instruction.
  MoveTo(120, 600 - 17);
  Settle(presentation);
  WritePng(GUI_TEST_OUTPUT_DIR "/narrow_status.png");
  const ImGuiWindow* tooltip = ImGui::FindWindowByName("##Tooltip_00");
  ASSERT_NE(tooltip, nullptr);
  // ImGui keeps windows from earlier frames, so finding the tooltip isn't enough; it must also be
  // in use now.
  EXPECT_TRUE(tooltip->Active);
  // Steps, instruction, one example and two key hints, one row each.
  EXPECT_GT(tooltip->Size.y, 5 * ImGui::GetFontSize());
}

}  // namespace
}  // namespace gui_test
