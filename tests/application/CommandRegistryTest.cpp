/*
 * Checks a registry that keeps commands in registration order, refuses incomplete or repeated
 * ones, and runs a command only if its described state is enabled. Refusals come back as readable
 * text, and the tests compare that text exactly. The commands are built by one helper with a
 * constant state, so a result depends on the registry and not on the presentation passed in.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application/commands/CommandRegistry.h"
#include "application/presentation/PresentationState.h"

namespace application {
namespace {

// A command whose state is fixed and whose run appends one undo.
Command FixedCommand(std::string id, bool enabled = true, std::string title = "Undo", std::string detail = "") {
  // The describe function captures title and detail by copy, so it stays valid after this call
  // returns, and it gives the same state for every presentation.
  return Command{
      .id = std::move(id),
      .category = "Edit",
      .describe =
          [=](const PresentationState&) { return CommandState{.title = title, .enabled = enabled, .detail = detail}; },
      .run = [](const PresentationState&, std::vector<Action>& actions) { actions.push_back(UndoAction{}); }};
}

// Gathers the ids in the registry's own order, so one comparison checks both which commands are
// present and how they are sorted.
std::vector<std::string> Ids(const CommandRegistry& registry) {
  std::vector<std::string> ids;
  for (const Command& command : registry.Commands()) ids.push_back(command.id);
  return ids;
}

TEST(CommandRegistryTest, RegisterRefusesIncompleteCommandsInCheckOrder) {
  Command without_describe = FixedCommand("edit.a");
  without_describe.describe = nullptr;
  Command without_run = FixedCommand("edit.b");
  without_run.run = nullptr;
  // The id is checked before the functions.
  Command without_anything;

  struct Case {
    Command command;
    std::string message;
  };
  std::vector<Case> cases;
  cases.push_back({std::move(without_anything), "A command needs an id."});
  cases.push_back({std::move(without_describe), "Command edit.a needs both describe and run."});
  cases.push_back({std::move(without_run), "Command edit.b needs both describe and run."});
  for (Case& c : cases) {
    // A new registry for each case means the emptiness check below can only concern the command
    // just refused.
    CommandRegistry registry;
    auto registered = registry.Register(std::move(c.command));
    // Stops the test if registration succeeded, because reading error() from a result that holds a
    // value is undefined.
    ASSERT_FALSE(registered.has_value()) << c.message;
    EXPECT_EQ(registered.error(), c.message);
    EXPECT_TRUE(registry.Commands().empty());
  }
}

TEST(CommandRegistryTest, DuplicateIdKeepsTheFirstCommandAndTheOrder) {
  CommandRegistry registry;
  ASSERT_TRUE(registry.Register(FixedCommand("edit.a", true, "First")).has_value());
  ASSERT_TRUE(registry.Register(FixedCommand("edit.b")).has_value());

  // The title differs from the first command's, which lets the lookup at the end tell which of the
  // two was kept.
  auto again = registry.Register(FixedCommand("edit.a", true, "Second"));
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(again.error(), "A command named edit.a already exists.");
  // Add meets the same duplicate as Register but its call yields nothing to check here; the title
  // found below shows that the first command survives this as well.
  registry.Add(FixedCommand("edit.a", true, "Third"));

  EXPECT_EQ(Ids(registry), (std::vector<std::string>{"edit.a", "edit.b"}));
  EXPECT_EQ(registry.Find("edit.a")->describe(PresentationState{}).title, "First");
}

TEST(CommandRegistryTest, FindComparesIdsExactly) {
  CommandRegistry registry;
  registry.Add(FixedCommand("edit.undo"));
  EXPECT_NE(registry.Find("edit.undo"), nullptr);
  // Different case, a shortened id and empty text all give a null pointer rather than a near
  // match.
  EXPECT_EQ(registry.Find("Edit.Undo"), nullptr);
  EXPECT_EQ(registry.Find("edit.und"), nullptr);
  EXPECT_EQ(registry.Find(""), nullptr);
}

TEST(CommandRegistryTest, RemovedIdCanBeRegisteredAgainAtTheEnd) {
  CommandRegistry registry;
  registry.Add(FixedCommand("a"));
  registry.Add(FixedCommand("b"));
  registry.Add(FixedCommand("c"));

  // Removing an unknown id is allowed and changes nothing.
  registry.Remove("absent");
  EXPECT_EQ(Ids(registry), (std::vector<std::string>{"a", "b", "c"}));

  registry.Remove("a");
  EXPECT_EQ(registry.Find("a"), nullptr);
  EXPECT_EQ(Ids(registry), (std::vector<std::string>{"b", "c"}));
  // Removal frees the id completely, and the new command goes to the end instead of back into its
  // former first place.
  ASSERT_TRUE(registry.Register(FixedCommand("a")).has_value());
  EXPECT_EQ(Ids(registry), (std::vector<std::string>{"b", "c", "a"}));
}

TEST(CommandRegistryTest, CheckExplainsWhyACommandCannotRun) {
  CommandRegistry registry;
  registry.Add(FixedCommand("edit.undo", false));
  registry.Add(FixedCommand("view.wireframe", false, "Wireframe", "Edges only"));
  registry.Add(FixedCommand("edit.redo", true, "Redo"));

  struct Case {
    std::string id;
    std::string message;  // empty: the check succeeds
  };
  // The refusal uses the title once the command is found, and the id when it is not. Without a
  // detail the sentence ends in a full stop; with one, a colon and the detail follow, with no stop
  // added.
  const Case cases[] = {
      {"edit.nothing", "There is no command named edit.nothing."},
      {"edit.undo", "Undo can't run right now."},
      {"view.wireframe", "Wireframe can't run right now: Edges only"},
      {"edit.redo", ""},
  };
  for (const Case& c : cases) {
    auto checked = registry.Check(c.id, PresentationState{});
    if (c.message.empty()) {
      EXPECT_TRUE(checked.has_value()) << c.id;
    } else {
      ASSERT_FALSE(checked.has_value()) << c.id;
      EXPECT_EQ(checked.error(), c.message);
    }
  }
}

TEST(CommandRegistryTest, RunAppendsOnlyWhenTheCheckPasses) {
  CommandRegistry registry;
  registry.Add(FixedCommand("edit.undo", false));
  registry.Add(FixedCommand("edit.redo", true, "Redo"));
  std::vector<Action> actions;

  // The same action list is passed to every call, so finding it empty after two refusals proves
  // that neither appended anything.
  auto refused = registry.Run("edit.undo", PresentationState{}, actions);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "Undo can't run right now.");
  EXPECT_FALSE(registry.Run("edit.nothing", PresentationState{}, actions).has_value());
  EXPECT_TRUE(actions.empty());

  EXPECT_TRUE(registry.Run("edit.redo", PresentationState{}, actions).has_value());
  EXPECT_TRUE(registry.Run("edit.redo", PresentationState{}, actions).has_value());
  ASSERT_EQ(actions.size(), 2u);
  // The title Redo changes nothing here: the helper's run function pushes an UndoAction whatever
  // the title, once per successful call.
  EXPECT_TRUE(std::holds_alternative<UndoAction>(actions[0]));
  EXPECT_TRUE(std::holds_alternative<UndoAction>(actions[1]));
}

}  // namespace
}  // namespace application
