/*
 * Tests the command search in two layers. The ranking tests score queries against menu paths and
 * keywords with no window at all. The palette tests draw a CommandPalette of their own inside the
 * interface's frames, send it keys and read back its selection, query and recent commands. Keys
 * only have an effect through frames drawn afterwards, so input and PaletteFrame calls have to
 * alternate in the order shown.
 */
#include <gtest/gtest.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <imgui.h>

#include <string>
#include <vector>

#include "GuiFixture.h"
#include "detail/CommandPalette.h"
#include "detail/CommandRanking.h"

namespace gui_test {
namespace {

using gui::MenuCommand;
using gui::detail::CommandPalette;
using gui::detail::RankMenuCommands;
using platform::kModifierShift;

// The action does nothing but must not be null, because a command without an action is left out of
// the ranking.
MenuCommand Entry(std::string path, std::string keywords = {}, bool enabled = true) {
  return {.path = std::move(path), .enabled = enabled, .action = [] {}, .keywords = std::move(keywords)};
}

int32_t ScoreOf(const MenuCommand& command, std::string_view query, const std::vector<std::string>& recent = {}) {
  const auto matches = RankMenuCommands({command}, query, recent);
  // A command that does not match is missing from the result, which is reported here as 0.
  return matches.empty() ? 0 : matches[0].score;
}

TEST(CommandRankingTest, ScoresEachWayAWordCanMatch) {
  struct Case {
    const char* path;
    const char* keywords;
    const char* query;
    int32_t score;
  };
  // In the label, a whole match gives 100, a match at its start 80, at a later word 60 and inside
  // a word 40; the menu's name gives only 25. Keywords score lower, and a space after the comma
  // turns 75 into 45. "sv" finds "Save" by its letters in order, yet "se" does not find "Spline".
  // With two words the scores add up, here with 50 more on top, and one word without a match drops
  // the command.
  const Case cases[] = {
      {"File > Save", "", "save", 100},
      {"File > Save As...", "", "save", 80},
      {"File > Autosave", "", "save", 40},
      {"File > Export Image", "", "image", 60},
      {"Edit > Paste", "", "file", 0},
      {"File > Open", "", "file", 25},
      {"File > Open", "load, browse", "browse", 45},
      {"File > Open", "load,browse", "browse", 75},
      {"File > Open", "load,browser", "browse", 60},
      {"File > Open", "reload", "load", 30},
      {"File > Open", "lo", "load", 0},
      {"File > Save", "", "sv", 15},
      {"Draw > Spline", "", "se", 0},
      {"File > Save As...", "", "save as", 80 + 60 + 50},
      {"File > Save As...", "", "save zzz", 0},
      {"File > Save As...", "", "SAVE", 80},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScoreOf(Entry(c.path, c.keywords), c.query), c.score) << c.path << " / " << c.query;
  }
}

TEST(CommandRankingTest, RecentEntriesRiseAndDisabledOnesSink) {
  // The latest command gains 20 and each older place one less: 100 + 20 = 120 for the first and
  // 100 + 18 = 118 for the third. Being disabled costs 10.
  EXPECT_EQ(ScoreOf(Entry("File > Save"), "save", {"File > Save"}), 120);
  EXPECT_EQ(ScoreOf(Entry("File > Save"), "save", {"a", "b", "File > Save"}), 118);
  EXPECT_EQ(ScoreOf(Entry("File > Save", "", false), "save"), 90);
}

TEST(CommandRankingTest, AnEmptyQueryListsRecentFirstThenMenuOrderDisabledIncluded) {
  std::vector<MenuCommand> commands = {Entry("A > One"), Entry("A > Two", "", false), Entry("A > Three"),
                                       Entry("A > Four")};
  commands.push_back(Entry("A > Five"));
  commands.back().action = nullptr;
  std::vector<size_t> order;
  // A query of spaces counts as empty. The recent "Four" (3) and "Two" (1) come first in the order
  // of the recent list, then "One" (0) and "Three" (2). "Five" has no action and is left out.
  for (const auto& match : RankMenuCommands(commands, "  ", {"A > Four", "A > Two"})) order.push_back(match.index);
  EXPECT_EQ(order, (std::vector<size_t>{3, 1, 0, 2}));
}

class CommandPaletteTest : public GuiTest {
 protected:
  // The interface's own palette shares the popup's name, so this one draws under an id of its own; the tool
  // takes typing, so Shift+S leaves the interface's palette closed.
  void PaletteFrame(bool toggle = false) {
    application::PresentationState presentation = EditablePresentation();
    presentation.tool_is_typing = true;
    Frame(presentation, [this, toggle] {
      ImGui::PushID("test");
      // Toggles inside the frame, so a test can make the palette open in the very frame that
      // receives its key.
      if (toggle) palette_.Toggle();
      palette_.Draw(commands_, {});
      ImGui::PopID();
    });
  }

  // Draws a frame after the press and another after the release, so that repeated presses of one
  // key stay separate.
  void Press(int key, uint32_t modifiers = 0) {
    Key(key, modifiers);
    PaletteFrame();
    KeyUp(key, modifiers);
    PaletteFrame();
  }

  std::vector<MenuCommand> commands_;
  CommandPalette palette_;
};

TEST_F(CommandPaletteTest, PageDownStopsAtTheLastRow) {
  for (int row = 0; row < 25; ++row) commands_.push_back(Entry("Menu > Entry " + std::to_string(row)));
  palette_.Toggle();
  // Two frames let the popup open before the first key arrives.
  PaletteFrame();
  PaletteFrame();
  // A page is nine rows: 0 to 9 to 18, and two single steps reach 20. Another page would be 29 but
  // stops at the last row, 24; a page up from there gives 15.
  Press(GLFW_KEY_PAGE_DOWN);
  Press(GLFW_KEY_PAGE_DOWN);
  Press(GLFW_KEY_DOWN);
  Press(GLFW_KEY_DOWN);
  ASSERT_EQ(palette_.Selected(), 20u);
  Press(GLFW_KEY_PAGE_DOWN);
  EXPECT_EQ(palette_.Selected(), 24u);
  Press(GLFW_KEY_PAGE_UP);
  EXPECT_EQ(palette_.Selected(), 15u);
}

TEST_F(CommandPaletteTest, TheSOfShiftSNeverReachesTheQuery) {
  commands_.push_back(Entry("Help > Search Commands..."));
  // The key and its character arrive in the frame that opens the palette, and then repeat while
  // the key is held. Neither may enter the query; only an s typed after the release does.
  Key(GLFW_KEY_S, kModifierShift);
  Char('S', kModifierShift);
  PaletteFrame(true);
  Key(GLFW_KEY_S, kModifierShift, true);
  Char('S', kModifierShift);
  PaletteFrame();
  PaletteFrame();
  EXPECT_EQ(palette_.Query(), "");
  KeyUp(GLFW_KEY_S, kModifierShift);
  PaletteFrame();
  Char('s');
  PaletteFrame();
  EXPECT_EQ(palette_.Query(), "s");
}

TEST_F(CommandPaletteTest, RunningKeepsEightRecentKeysWithoutRepeats) {
  int runs = 0;
  for (int index = 0; index < 10; ++index) {
    MenuCommand command = Entry("Menu > Entry " + std::to_string(index));
    // The recent list stores this id, not the menu path.
    command.commandId = "menu.entry" + std::to_string(index);
    command.action = [&runs] { ++runs; };
    commands_.push_back(std::move(command));
  }
  PaletteFrame();
  // Runs entries 0 to 8, then 8 once more: ten runs, nine different commands. The list keeps
  // eight, newest first, so entry 0 drops out and entry 8 appears once.
  for (int index = 0; index < 9; ++index) palette_.Run(commands_[static_cast<size_t>(index)]);
  palette_.Run(commands_[8]);
  EXPECT_EQ(runs, 10);
  EXPECT_EQ(palette_.RecentKeys(),
            (std::vector<std::string>{"menu.entry8", "menu.entry7", "menu.entry6", "menu.entry5", "menu.entry4",
                                      "menu.entry3", "menu.entry2", "menu.entry1"}));
}

TEST_F(CommandPaletteTest, EnterRunsTheSelectedEntryButNotADisabledOne) {
  int runs = 0;
  commands_ = {Entry("Edit > Disabled", "", false), Entry("Edit > Enabled")};
  // Adds 10 where the enabled entry adds 1, so the total tells which action ran.
  commands_[0].action = [&runs] { runs += 10; };
  commands_[1].action = [&runs] { ++runs; };
  palette_.Toggle();
  PaletteFrame();
  PaletteFrame();
  // The disabled row is selected first. Enter on it runs nothing and leaves the palette open,
  // while running the enabled entry closes it.
  Press(GLFW_KEY_ENTER);
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(palette_.IsOpen());
  Press(GLFW_KEY_DOWN);
  Press(GLFW_KEY_ENTER);
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(palette_.IsOpen());
}

}  // namespace
}  // namespace gui_test
