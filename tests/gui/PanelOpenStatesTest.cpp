// The remembered open panels: how their section reads and writes, and what counts as a change to save.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <array>
#include <string>
#include <string_view>

#include "detail/PanelOpenStates.h"

namespace gui::detail {
namespace {

// Registers three panels by the address of their flags, so reading a line changes the flags
// directly. The order of registration is the order in which they are written.
class PanelOpenStatesTest : public ::testing::Test {
 protected:
  PanelOpenStatesTest() {
    states.Register("Properties", &properties);
    states.Register("Outliner", &outliner);
    states.Register("Soften Edges", &soften);
  }
  bool properties = true;
  bool outliner = true;
  bool soften = false;
  // Holds pointers to the flags above; declared last, it is destroyed before them.
  PanelOpenStates states;
};

TEST_F(PanelOpenStatesTest, OnlyTheValueOneOpensAndUnknownLinesChangeNothing) {
  struct Case {
    std::string_view line;
    bool outliner;
  };
  for (const Case& c :
       {Case{"Outliner=1", true}, Case{"Outliner=0", false}, Case{"Outliner=10", false}, Case{"Outliner=true", false},
        Case{"Outliner=yes", false}, Case{"Outliner=", false}, Case{"Outliner 0", true}, Case{"outliner=0", true},
        Case{"Outliner =0", true}, Case{"Materials=0", true}, Case{"", true}}) {
    // Opens the panel first, so a case that expects true shows its line was ignored: "outliner=0"
    // names no panel, while "Outliner=10" does and closes it.
    states.ReadLine("Outliner=1");
    states.ReadLine(c.line);
    EXPECT_EQ(outliner, c.outliner) << c.line;
    // Holds even where the line has just flipped the flag: a value that was read needs no saving.
    EXPECT_FALSE(states.NoteChanges()) << "reading is no change: " << c.line;
  }
  states.ReadLine("Soften Edges=1");
  EXPECT_TRUE(soften);
  EXPECT_TRUE(properties);
}

TEST_F(PanelOpenStatesTest, EveryPanelIsWrittenAndAToggleIsOneChange) {
  EXPECT_EQ(states.Write(), "[QuarvelPanels][State]\nProperties=1\nOutliner=1\nSoften Edges=0\n\n");
  EXPECT_FALSE(states.NoteChanges());
  outliner = false;
  // The first call after the toggle reports it and takes the new state as known, so the second
  // reports nothing.
  EXPECT_TRUE(states.NoteChanges());
  EXPECT_FALSE(states.NoteChanges());
  EXPECT_EQ(states.Write(), "[QuarvelPanels][State]\nProperties=1\nOutliner=0\nSoften Edges=0\n\n");
}

TEST_F(PanelOpenStatesTest, TheStateFileReadsOnlyTheStateEntryOfItsType) {
  ImGuiContext* context = ImGui::CreateContext();
  // Keeps ImGui from loading or saving a settings file on disk.
  ImGui::GetIO().IniFilename = nullptr;
  states.InstallIniHandler();
  // "Soften Edges=1" stands under another entry and must be ignored. The two other lines are in
  // reverse order, yet the saved text follows the registration.
  const std::string ini =
      "[QuarvelPanels][Other]\nSoften Edges=1\n\n[QuarvelPanels][State]\nOutliner=0\nProperties=0\n\n";
  ImGui::LoadIniSettingsFromMemory(ini.c_str(), ini.size());
  EXPECT_FALSE(outliner);
  EXPECT_FALSE(properties);
  EXPECT_FALSE(soften);
  const std::string saved = ImGui::SaveIniSettingsToMemory();
  EXPECT_NE(saved.find("[QuarvelPanels][State]\nProperties=0\nOutliner=0\nSoften Edges=0\n"), std::string::npos)
      << saved;
  ImGui::DestroyContext(context);
}

}  // namespace
}  // namespace gui::detail
