// The solid-combination entries of the Edit menu (which may start the interactive tool) and of the viewport context
// menu (which runs on the selection only).
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "application/presentation/PresentationState.h"
#include "detail/CombineSolidsEntries.h"

namespace gui_test {
namespace {

using application::PresentationState;

constexpr const char* kUnionText = "Joins the selected solids into one.";

TEST(CombineSolidsEntriesTest, EnabledStateAndTooltipFollowTheSelectionAndTheCaller) {
  // The fields from can_union to start_tool are the input; enabled and tooltip are what the Union
  // entry must then show.
  struct Case {
    const char* name;
    bool can_union;
    std::string problem;
    bool editable;
    bool start_tool;
    bool enabled;
    std::string tooltip;
  };
  // The selection is used only if can_union is set and there is no problem. Otherwise, with
  // start_tool, the tooltip gains the sentence about clicking, and the entry is enabled only in an
  // editable document. Without start_tool the entry is disabled, and the problem, if there is one,
  // replaces the tooltip.
  const Case cases[] = {
      {"runs on the selection", true, "", true, false, true, kUnionText},
      {"runs on the selection from the menu bar", true, "", true, true, true, kUnionText},
      {"the menu bar offers the tool instead", false, "", true, true, true,
       std::string(kUnionText) + " Click the solids one after the other."},
      {"a problem blocks the selection but not the tool", true, "Group 2 is not a solid.", true, true, true,
       std::string(kUnionText) + " Click the solids one after the other."},
      {"the context menu says what is wrong", true, "Group 2 is not a solid.", true, false, false,
       "Group 2 is not a solid."},
      {"the context menu without a problem", false, "", true, false, false, kUnionText},
      {"no tool in a document that cannot be edited", false, "", false, true, false,
       std::string(kUnionText) + " Click the solids one after the other."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PresentationState presentation;
    presentation.can_union = c.can_union;
    presentation.solid_problem = c.problem;
    presentation.editable = c.editable;
    std::vector<application::Action> actions;
    const std::vector<gui::MenuEntry> entries =
        gui::detail::GetCombineSolidsEntries(presentation, actions, c.start_tool);
    // An assertion and not an expectation, because entries[0] is read next.
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_EQ(entries[0].label, "Union");
    EXPECT_EQ(entries[0].enabled, c.enabled);
    EXPECT_EQ(entries[0].tooltip, c.tooltip);
    EXPECT_EQ(entries[0].keywords, "boolean,solid");
  }
}

TEST(CombineSolidsEntriesTest, IntersectSharesUnionAndTrimAndSplitShareSubtract) {
  PresentationState presentation;
  // Only this flag is set, so the entries that come out enabled are exactly those that depend on
  // it. Comparing the labels as a list also fixes their order in the menu.
  presentation.can_subtract = true;
  std::vector<application::Action> actions;
  const std::vector<gui::MenuEntry> entries = gui::detail::GetCombineSolidsEntries(presentation, actions, false);
  std::vector<std::string> enabled;
  for (const gui::MenuEntry& entry : entries) {
    if (entry.enabled) enabled.push_back(entry.label);
  }
  EXPECT_EQ(enabled, (std::vector<std::string>{"Subtract", "Trim", "Split"}));
}

TEST(CombineSolidsEntriesTest, ChoosingAnEntryAsksForItsOperationWithTheCallersToolFlag) {
  PresentationState presentation;
  presentation.editable = true;
  for (const bool start_tool : {false, true}) {
    // The entry's action appends to this vector, so it is declared before the entries and outlives
    // them. It is new for each flag, which keeps the count at one.
    std::vector<application::Action> actions;
    const std::vector<gui::MenuEntry> entries = gui::detail::GetCombineSolidsEntries(presentation, actions, start_tool);
    // Calls the action directly, without consulting the entry's enabled state, so no selection
    // flag has to be set.
    entries[4].action();
    ASSERT_EQ(actions.size(), 1u);
    const auto& combine = std::get<application::CombineSolidsAction>(actions[0]);
    // The operation is a plain number. Split is both the entry at index 4 and operation 4, so
    // reordering the entries or renumbering the operations breaks this pair.
    EXPECT_EQ(combine.operation, 4u) << "Split";
    // The caller's flag travels inside the action, so whoever handles it can tell the menu bar's
    // request from the context menu's.
    EXPECT_EQ(combine.tool_fallback, start_tool);
  }
}

}  // namespace
}  // namespace gui_test
