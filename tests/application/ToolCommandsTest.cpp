/*
 * Turns hand-made tool entries into registry commands and checks their ids, keywords, state and
 * position. A label is folded into an id starting with "tool.", a repeated id gets the tool's kind
 * number, and a sync then adds or removes commands so that the registry matches the presentation.
 * Describing or running a command takes a presentation again, so its answer follows the entries
 * passed in that call and not those of the last sync. A command can therefore meet a presentation
 * that no longer has its tool.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "application/commands/ToolCommands.h"
#include "application/presentation/PresentationState.h"
#include "tools/ToolCatalog.h"

namespace application {
namespace {

using tools::ToolKind;

ToolEntryPresentation Entry(ToolKind kind, std::string label, bool selected = false, std::string shortcut = "") {
  return {.kind = kind, .label = std::move(label), .shortcut = std::move(shortcut), .selected = selected};
}

PresentationState WithTools(std::vector<ToolEntryPresentation> entries) {
  PresentationState presentation;
  presentation.tool_entries = std::move(entries);
  return presentation;
}

// Keeps the registry's order, so comparing the result checks where commands stand as well as which
// exist.
std::vector<std::string> Ids(const CommandRegistry& registry) {
  std::vector<std::string> ids;
  for (const Command& command : registry.Commands()) ids.push_back(command.id);
  return ids;
}

// A command that is not a tool's; it must never move or go.
Command Plain(std::string id) {
  // The fixed title "Plain" lets a test tell this command from a tool's command with the same id.
  return {.id = std::move(id),
          .category = "Edit",
          .describe = [](const PresentationState&) { return CommandState{.title = "Plain", .enabled = true}; },
          .run = [](const PresentationState&, std::vector<Action>&) {}};
}

// The kinds of the tools the actions select.
std::vector<ToolKind> Selected(const std::vector<Action>& actions) {
  // Other kinds of action are skipped, so an empty result means no tool was selected, not that no
  // action was issued.
  std::vector<ToolKind> kinds;
  for (const Action& action : actions) {
    if (const auto* select = std::get_if<SelectToolAction>(&action)) kinds.push_back(select->tool);
  }
  return kinds;
}

// In "  Move -- Copy  " the leading and trailing runs vanish and the middle " -- " becomes one
// underscore, giving "tool.move_copy". A label with no letter or digit leaves the bare prefix
// "tool.".
TEST(ToolCommandIdTest, LettersAndDigitsAreKeptAndOtherRunsBecomeOneUnderscore) {
  struct Case {
    std::string label;
    std::string id;
  };
  const std::vector<Case> cases{
      {"Change Axes", "tool.change_axes"},
      {"Section Plane", "tool.section_plane"},
      {"Pick material", "tool.pick_material"},
      {"Outer Shell", "tool.outer_shell"},
      {"3D Text!", "tool.3d_text"},
      {"  Move -- Copy  ", "tool.move_copy"},
      // Bytes of other scripts count as separators, never as letters.
      {"\xC3\x9C"
       "ber Gr\xC3\xB6"
       "sse",
       "tool.ber_gr_sse"},
      {"?!", "tool."},
      {"", "tool."},
  };
  for (const Case& c : cases) EXPECT_EQ(MakeToolCommandId(c.label), c.id) << c.label;
}

// The first entry with an id keeps it plain; later ones get a dot and the number of their kind.
// "line!" also folds to "tool.line", so the Arc entry becomes "tool.line.18". The last entry
// repeats kind 31 and thus the whole id "tool.line.31", so ids are not guaranteed to be unique.
TEST(ToolCommandIdTest, ARepeatedIdGetsTheToolsKind) {
  const PresentationState presentation =
      WithTools({Entry(ToolKind::kLine, "Line"), Entry(ToolKind::kSelect, "Select"),
                 Entry(static_cast<ToolKind>(31), "Line"), Entry(ToolKind::kArc, "line!"),
                 // Only the plain id is compared: the extended one may repeat.
                 Entry(static_cast<ToolKind>(31), "LINE")});
  EXPECT_EQ(ToolCommandIds(presentation),
            (std::vector<std::string>{"tool.line", "tool.select", "tool.line.31", "tool.line.18", "tool.line.31"}));
  EXPECT_TRUE(ToolCommandIds(PresentationState{}).empty());
}

// Keywords are looked up by an id derived from the tool's label, so renaming a label silently
// loses its keywords. The count catches that: it falls below 26 when a row no longer matches a
// built-in tool. Adding or removing a row means updating the number.
TEST(ToolCommandKeywordsTest, EveryRowBelongsToABuiltInTool) {
  std::set<std::string> with_keywords;
  for (const tools::ToolSpec& spec : tools::kToolTable) {
    const std::string id = MakeToolCommandId(spec.label);
    if (!ToolCommandKeywords(id).empty()) with_keywords.insert(id);
  }
  EXPECT_EQ(with_keywords.size(), 26u);
  EXPECT_EQ(ToolCommandKeywords("tool.orbit"), "rotate view,tumble");
  EXPECT_EQ(ToolCommandKeywords("tool.trim"), "subtract,boolean,difference");
  EXPECT_EQ(ToolCommandKeywords("tool.zoom"), "");
  // The lookup needs the exact id; one extended with a kind doesn't inherit the keywords of
  // "tool.line".
  EXPECT_EQ(ToolCommandKeywords("tool.line.31"), "");
}

class ToolCommandTest : public testing::Test {
 protected:
  // Both members are declared further down but are initialised before this body runs, so the sync
  // sees the three entries.
  ToolCommandTest() { SyncToolAndPluginCommands(registry_, presentation_); }

  // The result of Find is used without a check, so the id must be registered.
  CommandState Describe(const std::string& id, const PresentationState& presentation) const {
    return registry_.Find(id)->describe(presentation);
  }
  // Calls the command's own run function and not the registry's Run, so nothing checks beforehand
  // whether the command is enabled.
  std::vector<ToolKind> Run(const std::string& id, const PresentationState& presentation) const {
    std::vector<Action> actions;
    registry_.Find(id)->run(presentation, actions);
    return Selected(actions);
  }

  // Two entries are labelled "Line", so the second one, of kind 40, is registered as
  // "tool.line.40".
  PresentationState presentation_ =
      WithTools({Entry(ToolKind::kSelect, "Select", true, "Space"), Entry(ToolKind::kLine, "Line", false, "L"),
                 Entry(static_cast<ToolKind>(40), "Line")});
  CommandRegistry registry_;
};

TEST_F(ToolCommandTest, EachCommandDescribesAndSelectsItsOwnTool) {
  ASSERT_EQ(Ids(registry_), (std::vector<std::string>{"tool.select", "tool.line", "tool.line.40"}));
  const CommandState select = Describe("tool.select", presentation_);
  EXPECT_EQ(select.title, "Select");
  EXPECT_TRUE(select.enabled);
  // checked is optional: true or false while the tool has an entry, and empty once it has none.
  EXPECT_EQ(select.checked, true);
  EXPECT_EQ(select.shortcut, "Space");
  EXPECT_TRUE(select.detail.empty());

  const CommandState line = Describe("tool.line", presentation_);
  EXPECT_EQ(line.title, "Line");
  EXPECT_EQ(line.checked, false);
  EXPECT_EQ(line.shortcut, "L");
  // The title is the entry's label, so both Line commands read the same and only the id tells them
  // apart.
  EXPECT_EQ(Describe("tool.line.40", presentation_).title, "Line");

  EXPECT_EQ(Run("tool.select", presentation_), std::vector{ToolKind::kSelect});
  EXPECT_EQ(Run("tool.line", presentation_), std::vector{ToolKind::kLine});
  // The command selects by the kind of its own entry; going by label would select kLine here.
  EXPECT_EQ(Run("tool.line.40", presentation_), std::vector{static_cast<ToolKind>(40)});
}

TEST_F(ToolCommandTest, CommandsCarryTheToolsCategoryAndKeywords) {
  for (const Command& command : registry_.Commands()) {
    EXPECT_EQ(command.category, "Tools") << command.id;
    // The tool's key reaches the user through describe, which reads it from the entry, and is not
    // registered as a default shortcut as well.
    EXPECT_FALSE(command.default_shortcut.has_value()) << command.id;
  }
  EXPECT_EQ(registry_.Find("tool.line")->keywords, "pencil,draw,edge");
  EXPECT_EQ(registry_.Find("tool.line.40")->keywords, "");
}

// The registry is deliberately not synced again, so "tool.line" is still registered while its
// entry is missing.
TEST_F(ToolCommandTest, ACommandWhoseToolIsGoneIsDisabledAndDoesNothing) {
  const PresentationState without_line = WithTools({Entry(ToolKind::kSelect, "Select", true, "Space")});
  const CommandState gone = Describe("tool.line", without_line);
  // Without an entry there is no label to show, so the title falls back to the id.
  EXPECT_EQ(gone.title, "tool.line");
  EXPECT_FALSE(gone.enabled);
  EXPECT_FALSE(gone.checked.has_value());
  EXPECT_TRUE(gone.shortcut.empty());
  // Even when called directly, past the registry's check, the command adds no action.
  EXPECT_TRUE(Run("tool.line", without_line).empty());

  std::vector<Action> actions;
  // The same command through the registry is refused with an error that carries its title, here
  // the id.
  const auto ran = registry_.Run("tool.line", without_line, actions);
  ASSERT_FALSE(ran.has_value());
  EXPECT_EQ(ran.error(), "tool.line can't run right now.");
  EXPECT_TRUE(actions.empty());
}

TEST(SyncToolCommandsTest, NewToolsAreAddedAtTheEndAndGoneToolsRemoved) {
  CommandRegistry registry;
  registry.Add(Plain("file.new"));
  SyncToolAndPluginCommands(registry, WithTools({Entry(ToolKind::kSelect, "Select"), Entry(ToolKind::kLine, "Line")}));
  // Added after the first sync, so the tool commands end up between plain ones and a wrong move or
  // removal shows in the order.
  registry.Add(Plain("edit.undo"));
  registry.Add(Plain("extensions.manage"));
  registry.Add(Plain("toolbar.reset"));
  ASSERT_EQ(Ids(registry), (std::vector<std::string>{"file.new", "tool.select", "tool.line", "edit.undo",
                                                     "extensions.manage", "toolbar.reset"}));

  // Select is gone, Line stays and Arc is new. Line must keep its place before "edit.undo", while
  // Arc goes behind "toolbar.reset" and not next to the other tools.
  const PresentationState later = WithTools({Entry(ToolKind::kLine, "Line"), Entry(ToolKind::kArc, "Arc")});
  SyncToolAndPluginCommands(registry, later);
  EXPECT_EQ(Ids(registry), (std::vector<std::string>{"file.new", "tool.line", "edit.undo", "extensions.manage",
                                                     "toolbar.reset", "tool.arc"}));
  EXPECT_EQ(registry.Find("tool.line")->describe(later).title, "Line");

  // Nothing changed: nothing is added, removed or moved.
  const std::vector<std::string> before = Ids(registry);
  SyncToolAndPluginCommands(registry, later);
  EXPECT_EQ(Ids(registry), before);

  // With no entries the tool commands go and the plain ones stay. "toolbar.reset" begins with the
  // letters "tool" but lacks the dot, so matching on "tool" alone would remove it.
  SyncToolAndPluginCommands(registry, PresentationState{});
  EXPECT_EQ(Ids(registry), (std::vector<std::string>{"file.new", "edit.undo", "extensions.manage", "toolbar.reset"}));
}

// A sync neither replaces a command that already holds the id nor adds a second one. The title
// "Plain" proves that the earlier command is the one kept.
TEST(SyncToolCommandsTest, AnIdTakenByAnotherCommandKeepsThatCommand) {
  CommandRegistry registry;
  registry.Add(Plain("tool.line"));
  const PresentationState presentation = WithTools({Entry(ToolKind::kLine, "Line")});
  SyncToolAndPluginCommands(registry, presentation);
  ASSERT_EQ(Ids(registry), std::vector<std::string>{"tool.line"});
  EXPECT_EQ(registry.Find("tool.line")->describe(presentation).title, "Plain");
}

}  // namespace
}  // namespace application
