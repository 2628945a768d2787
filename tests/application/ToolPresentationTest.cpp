/*
 * Registers scripted tools in a real manager and checks what PresentTools writes into a
 * presentation state. Heading, guidance, measurement and cursor come from the current tool, which
 * may be a temporary one, while the marked tool-bar entry follows the selected tool. Tests set
 * fields on the scripted tools and then call Present(), which reads the manager at that moment, so
 * a change shows only in a state made after it. PresentTools writes into a state that may hold
 * earlier values, and some tests check which of those survive.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ScriptedTool.h"
#include "application/tooling/ToolPresentation.h"
#include "viewport/View.h"

namespace application::test {
namespace {

using tools::MeasurementBox;
using tools::ToolKind;

// Has a fixed address, which a test compares to show that the icon still points at these pixels.
constexpr std::array<uint8_t, 4> kLinePixels{1, 2, 3, 4};
// These tables live at namespace scope, so they outlast any status or presentation that refers to
// them through views.
constexpr std::array<std::string_view, 2> kLineSteps{"Start point", "End point"};
// A hint has three key slots, and the unused ones are empty strings.
const std::array<tools::KeyHint, 2> kLineHints{{{{"SHIFT", "", ""}, "Lock direction"}, {{"CTRL", "ALT", ""}, "Snap"}}};
const std::array<tools::InputExample, 1> kLineExamples{{{"1.5m", "Length"}}};

// Select, Orbit, Line and an unlisted Change Axes, registered out of tool-bar order; Line selected.
class ToolPresentationTest : public testing::Test {
 protected:
  // Registration order differs from the order fields: Line has 2, Change Axes 3 and Orbit 1, while
  // Select leaves it out and is expected first. A presentation that merely followed registration
  // would fail the order test.
  ToolPresentationTest() {
    line_ = RegisterScripted(manager_, {.kind = ToolKind::kLine,
                                        .label = "Line",
                                        .shortcut = "L",
                                        .listed = true,
                                        .icon = {.pixels = kLinePixels, .width = 1, .height = 1},
                                        .cursor = {.pixels = kLinePixels, .width = 1, .height = 1, .hotspot_x = 1},
                                        .order = 2,
                                        .group_start = true});
    // listed is left out, so this tool must not appear among the tool entries although it is
    // registered.
    RegisterScripted(manager_, {.kind = ToolKind::kChangeAxes, .label = "Change Axes", .order = 3});
    orbit_ = RegisterScripted(manager_, {.kind = ToolKind::kOrbit, .label = "Orbit", .listed = true, .order = 1});
    RegisterScripted(manager_, {.kind = ToolKind::kSelect, .label = "Select", .shortcut = "Space", .listed = true});
    EXPECT_TRUE(line_ && orbit_);
    // Needs Line to be registered already; the tests rely on it being both selected and current.
    EXPECT_TRUE(manager_.Select(context_, ToolKind::kLine).has_value());
  }

  // Takes the state by value, so a test can pass in earlier contents and see what PresentTools
  // does with them.
  PresentationState Present(PresentationState state = {}) const {
    PresentTools(state, manager_);
    return state;
  }

  // Must stay declared before context_, which is initialised from it.
  viewport::View view_;
  tools::ToolContext context_{view_, std::nullopt};
  tools::Tools manager_;
  // Set by the constructor and used by tests to script the registered tools; the constructor
  // checks that neither is null.
  ScriptedTool* line_ = nullptr;
  ScriptedTool* orbit_ = nullptr;
};

// The colon and space appear only when there is an instruction, so an empty one gives "Line" and
// not "Line: ". active_tool is the bare label in both cases.
TEST_F(ToolPresentationTest, TheHeadingJoinsTheLabelAndTheInstruction) {
  struct Case {
    std::string instruction;
    std::string heading;
  };
  for (const Case& c : {Case{"Click the start point.", "Line: Click the start point."}, Case{"", "Line"}}) {
    line_->instruction = c.instruction;
    const PresentationState state = Present();
    EXPECT_EQ(state.tool_heading, c.heading) << c.instruction;
    EXPECT_EQ(state.active_tool, "Line");
  }
}

TEST_F(ToolPresentationTest, TheStatusIsCopiedWithOnlyTheLabelledToggles) {
  // The middle toggle is on but has no label, so it must be dropped. Close then moves from index 2
  // in the status to index 1 in tool_modes.
  line_->status = {.message = "Pick the end point",
                   .key_hints = kLineHints,
                   .steps = kLineSteps,
                   .current_step = 1,
                   .examples = kLineExamples,
                   .toggles = {{{"Copy", true}, {"", true}, {"Close", false}}},
                   .error = true};
  const PresentationState state = Present();
  EXPECT_EQ(state.guidance, "Pick the end point");
  ASSERT_EQ(state.tool_shortcuts.size(), 2u);
  EXPECT_EQ(state.tool_shortcuts[1].keys, (std::array<std::string_view, 3>{"CTRL", "ALT", ""}));
  EXPECT_EQ(state.tool_shortcuts[1].action, "Snap");
  EXPECT_EQ(state.tool_steps, (std::vector<std::string_view>{"Start point", "End point"}));
  // The step counts from zero, so 1 is "End point", the second of the two.
  EXPECT_EQ(state.tool_step, 1u);
  ASSERT_EQ(state.tool_examples.size(), 1u);
  EXPECT_EQ(state.tool_examples[0].text, "1.5m");
  EXPECT_EQ(state.tool_examples[0].meaning, "Length");
  ASSERT_EQ(state.tool_modes.size(), 2u);
  EXPECT_EQ(state.tool_modes[0].label, "Copy");
  EXPECT_TRUE(state.tool_modes[0].on);
  EXPECT_EQ(state.tool_modes[1].label, "Close");
  EXPECT_FALSE(state.tool_modes[1].on);
  EXPECT_TRUE(state.status_is_error);
}

// The box states map to 0 for empty, 1 for a value, 2 for valid typing and 3 for invalid typing.
// The cast value 7 is no named state and must fall back to 0.
TEST_F(ToolPresentationTest, TheMeasurementBoxFollowsTheTool) {
  struct Case {
    MeasurementBox::State state;
    int32_t shown;
  };
  for (const Case& c : {Case{MeasurementBox::State::kEmpty, 0}, Case{MeasurementBox::State::kValue, 1},
                        Case{MeasurementBox::State::kTypedValid, 2}, Case{MeasurementBox::State::kTypedInvalid, 3},
                        Case{static_cast<MeasurementBox::State>(7), 0}}) {
    line_->box = {.label = "Length", .value = "2.5m", .state = c.state, .message = "Type a length"};
    // Copy mode is switched on for just one of the cases, so both of its values are seen to follow
    // the tool.
    line_->copy_mode = c.shown == 2;
    const PresentationState state = Present();
    EXPECT_EQ(state.measurement_state, c.shown) << static_cast<int32_t>(c.state);
    // Label, value and message are passed on whatever the state, even when the box counts as
    // empty.
    EXPECT_EQ(state.measurement_label, "Length");
    EXPECT_EQ(state.measurement_text, "2.5m");
    EXPECT_EQ(state.measurement_message, "Type a length");
    EXPECT_EQ(state.copy_mode, c.shown == 2);
  }
}

TEST_F(ToolPresentationTest, ATemporaryToolIsShownWhileTheSelectedOneStaysMarked) {
  line_->typing = true;
  orbit_->instruction = "Drag to orbit.";
  orbit_->box = {.label = "Angle", .value = "15"};
  orbit_->cursor = tools::CursorShape::kCrosshair;
  // The state before the push is the control: Orbit's crosshair is already set but has no effect
  // while Line is current.
  const PresentationState drawing = Present();
  EXPECT_TRUE(drawing.tool_is_typing);
  EXPECT_FALSE(drawing.crosshair_cursor);

  // The push makes Orbit current without changing the selection.
  ASSERT_TRUE(manager_.PushTemporary(context_, ToolKind::kOrbit).has_value());
  const PresentationState orbiting = Present();
  EXPECT_EQ(orbiting.active_tool, "Orbit");
  EXPECT_EQ(orbiting.tool_heading, "Orbit: Drag to orbit.");
  EXPECT_EQ(orbiting.measurement_label, "Angle");
  EXPECT_EQ(orbiting.measurement_text, "15");
  // line_->typing is still true; the flag is false because only the current tool is asked.
  EXPECT_FALSE(orbiting.tool_is_typing);
  EXPECT_TRUE(orbiting.crosshair_cursor);
  // The bar keeps marking Line, the selected tool, although Orbit is active.
  for (const ToolEntryPresentation& entry : orbiting.tool_entries) {
    EXPECT_EQ(entry.selected, entry.kind == ToolKind::kLine) << entry.label;
  }
}

// The list is rebuilt and not appended to: the "Gone" entry disappears, and three entries remain
// out of four registered tools because Change Axes is unlisted.
TEST_F(ToolPresentationTest, ToolEntriesFollowTheListedToolsInTableOrder) {
  PresentationState stale;
  stale.tool_entries.push_back({.label = "Gone"});
  const PresentationState state = Present(std::move(stale));
  ASSERT_EQ(state.tool_entries.size(), 3u);
  EXPECT_EQ(state.tool_entries[0].label, "Select");
  EXPECT_EQ(state.tool_entries[0].shortcut, "Space");
  EXPECT_EQ(state.tool_entries[1].kind, ToolKind::kOrbit);
  const ToolEntryPresentation& line = state.tool_entries[2];
  EXPECT_EQ(line.kind, ToolKind::kLine);
  EXPECT_EQ(line.label, "Line");
  EXPECT_EQ(line.shortcut, "L");
  EXPECT_TRUE(line.selected);
  EXPECT_TRUE(line.group_start);
  EXPECT_FALSE(state.tool_entries[0].selected || state.tool_entries[0].group_start);
  // Equal addresses, not just equal bytes: the icon refers to the tool's pixels without copying
  // them, so they must outlive the presentation.
  EXPECT_EQ(line.icon.pixels.data(), kLinePixels.data());
  EXPECT_EQ(line.cursor.hotspot_x, 1);
}

// A manager with no tools has no current one. Texts describing a tool are then left as the caller
// set them, so a caller wanting them blank has to clear them.
TEST_F(ToolPresentationTest, WithoutACurrentToolTheStatusKeepsTheCallersValues) {
  tools::Tools empty;
  PresentationState state;
  state.active_tool = "Earlier";
  state.tool_heading = "Earlier heading";
  state.guidance = "Earlier guidance";
  state.measurement_text = "1m";
  state.tool_is_typing = true;
  state.crosshair_cursor = true;
  PresentTools(state, empty);
  EXPECT_EQ(state.active_tool, "Earlier");
  EXPECT_EQ(state.tool_heading, "Earlier heading");
  EXPECT_EQ(state.guidance, "Earlier guidance");
  EXPECT_EQ(state.measurement_text, "1m");
  // Unlike the texts, these two flags are written even without a tool, so typing or a crosshair
  // can't stay on from an earlier tool.
  EXPECT_FALSE(state.tool_is_typing);
  EXPECT_FALSE(state.crosshair_cursor);
  EXPECT_TRUE(state.tool_entries.empty());
}

}  // namespace
}  // namespace application::test
