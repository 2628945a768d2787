// The Script Console and Script Editor windows in frames of their own: when the console opens, its history, the
// editor's run, save and quit prompts and the marks of a failed run.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "HeadlessImGuiTest.h"
#include "application/presentation/PresentationState.h"
#include "foundation/files/WholeFile.h"
#include "gui/FileDialogs.h"
#include "scripts/detail/ImScriptConsole.h"
#include "scripts/detail/ImScriptEditor.h"

namespace gui::detail {
namespace {

// Action is a variant, so the template argument names the alternative to count and the values
// inside the actions do not matter.
template <typename Kind>
size_t Count(const std::vector<application::Action>& actions) {
  return static_cast<size_t>(std::ranges::count_if(
      actions, [](const application::Action& action) { return std::holds_alternative<Kind>(action); }));
}

class ScriptConsoleWindow : public gui_test::HeadlessImGuiTest {
 protected:
  void SetUp() override {
    HeadlessImGuiTest::SetUp();
    presentation_.scripting_available = true;
    presentation_.export_enabled = true;
  }
  // Draws a single frame and returns the actions the window asked for in it. A test that presses a
  // key twice has to put a frame without it in between.
  std::vector<application::Action> Draw(int key = -1, std::string_view text = {}) {
    return Frame([this](std::vector<application::Action>& actions) { console_.Draw(presentation_, actions); }, key,
                 text);
  }
  // Replaces the whole output and raises the revision with it. The window can then tell new output
  // from old even if the text happens to be the same.
  void Output(std::string text) {
    presentation_.console_lines = std::make_shared<const std::string>(std::move(text));
    ++presentation_.console_revision;
  }
  application::PresentationState presentation_;
  ImScriptConsole console_;
};

TEST_F(ScriptConsoleWindow, NewOutputOpensItOnlyWhileScriptingIsAvailableAndAClearDoesNot) {
  presentation_.scripting_available = false;
  Output("hello\n");
  Draw();
  EXPECT_FALSE(console_.IsOpen());
  presentation_.scripting_available = true;
  // The revision has not changed since the frame before. The window opens all the same, so output
  // that came while scripting was unavailable must not be marked as seen.
  Draw();
  EXPECT_TRUE(console_.IsOpen()) << "the revision waited for scripting";
  console_.GetMenuEntry().action();
  EXPECT_FALSE(console_.IsOpen());
  // Clearing raises the revision as well, so the window has to look at whether there is any text
  // before it opens.
  Output("");
  Draw();
  EXPECT_FALSE(console_.IsOpen()) << "a cleared output";
  Output("more\n");
  Draw();
  EXPECT_TRUE(console_.IsOpen());
}

TEST_F(ScriptConsoleWindow, EnterSubmitsLinesAndTheHistoryKeepsThemOnceInOrder) {
  console_.Show();
  // The input line takes the keys in the frame after the one that asked.
  Draw();
  Draw();
  // All four lines are submitted, the empty one included, but the history holds just two: the
  // repeated "a" is kept once and the empty line is not kept.
  for (const char* line : {"a", "a", "b", ""}) {
    Draw(-1, line);
    const auto actions = Draw(GLFW_KEY_ENTER);
    ASSERT_EQ(Count<application::SubmitConsoleLineAction>(actions), 1u) << line;
    EXPECT_EQ(std::get<application::SubmitConsoleLineAction>(actions.front()).line, line);
    Draw();
  }
  EXPECT_EQ(console_.History(), (std::vector<std::string>{"a", "b"}));
  // Each press is a key going down after a frame without it.
  for (const int key : {GLFW_KEY_UP, GLFW_KEY_UP}) {
    Draw(key);
    Draw();
  }
  // The first Up shows "b", the newest line, and the second shows "a".
  EXPECT_EQ(console_.Input(), "a");
  for (const int key : {GLFW_KEY_DOWN, GLFW_KEY_DOWN}) {
    Draw(key);
    Draw();
  }
  // The first Down goes back to "b", and the second goes past the newest entry to an empty input
  // line.
  EXPECT_EQ(console_.Input(), "");
}

TEST_F(ScriptConsoleWindow, NothingIsSubmittedWhileNoScriptMayRun) {
  presentation_.export_enabled = false;
  console_.Show();
  Draw();
  Draw(-1, "x");
  for (int press = 0; press < 2; ++press) {
    EXPECT_EQ(Count<application::SubmitConsoleLineAction>(Draw(GLFW_KEY_ENTER)), 0u);
    Draw();
  }
}

class ScriptEditorWindow : public gui_test::HeadlessImGuiTest {
 protected:
  void SetUp() override {
    HeadlessImGuiTest::SetUp();
    presentation_.scripting_available = true;
    presentation_.export_enabled = true;
    folder_ = std::filesystem::temp_directory_path() /
              ("quarvel-script-editor-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    editor_ = std::make_unique<ImScriptEditor>();
  }
  void TearDown() override {
    // The editor is destroyed before its folder is removed and before the base class tears down,
    // so it does not outlive either.
    editor_.reset();
    std::filesystem::remove_all(folder_);
    HeadlessImGuiTest::TearDown();
  }
  std::vector<application::Action> Draw() {
    return Frame([this](std::vector<application::Action>& actions) {
      editor_->Draw(ScriptAvailabilityOf(presentation_), presentation_.last_script_run, dialogs_, actions);
    });
  }
  // Presses a button of the unsaved-changes prompt with the mouse: the pointer walks its button row until the
  // button is under it.
  std::vector<application::Action> PressPromptButton(const char* label) {
    Draw();
    ImGuiWindow* prompt = ImGui::FindWindowByName(kUnsavedScriptPrompt);
    // Without a prompt no action comes back, so it is the caller's count of actions that fails.
    if (prompt == nullptr) return {};
    const ImGuiID id = prompt->GetID(label);
    // The middle of the button row, measured up from the bottom of the window. For a window at y
    // 200 that is 100 high, with a padding of 8 and a frame height of 20, it is 200 + 100 - 8 - 10
    // = 282.
    const float y = prompt->Pos.y + prompt->Size.y - ImGui::GetStyle().WindowPadding.y - ImGui::GetFrameHeight() * 0.5f;
    ImGuiIO& io = ImGui::GetIO();
    // The pointer goes from right to left in steps of 6 pixels, so a button has to be wider than
    // that to be found for certain.
    for (float x = prompt->Pos.x + prompt->Size.x; x > prompt->Pos.x; x -= 6.0f) {
      io.MousePos = {x, y};
      Draw();
      // HoveredId tells which item was under the pointer in the frame just drawn, which is why
      // each new position needs its own Draw before the check.
      if (ImGui::GetCurrentContext()->HoveredId != id) continue;
      // An ImGui button reacts by default when the mouse goes up over it. One frame has to see the
      // press and the next the release, and the actions of that second frame are the ones
      // returned.
      io.MouseDown[0] = true;
      Draw();
      io.MouseDown[0] = false;
      return Draw();
    }
    ADD_FAILURE() << "no button " << label;
    return {};
  }
  std::filesystem::path Write(const std::string& name, std::string_view bytes) {
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
    return folder_ / name;
  }

  application::PresentationState presentation_;
  FileDialogs dialogs_;
  std::filesystem::path folder_;
  std::unique_ptr<ImScriptEditor> editor_;
};

TEST_F(ScriptEditorWindow, RunOnAnUntitledScriptAsksForANameThenSavesAndRuns) {
  editor_->Editor().Type("x");
  std::vector<application::Action> actions;
  // The script has no file yet, so no action is sent now. The run is remembered, and the next Draw
  // opens the save dialog.
  editor_->Run(ScriptAvailabilityOf(presentation_).can_run, actions);
  EXPECT_TRUE(actions.empty());
  Draw();
  EXPECT_TRUE(dialogs_.IsOpen()) << "the save dialog";
  dialogs_.Reset();
  // The result is handed in directly in place of the dialog. It saves the text under the chosen
  // path and then goes on with the remembered run, which must come after the save because the
  // action names the file.
  editor_->HandleFileDialogResult({.kind = FileDialogKind::kSaveScript, .path = folder_ / "a.js"}, actions);
  ASSERT_EQ(Count<application::RunScriptFileAction>(actions), 1u);
  EXPECT_EQ(std::get<application::RunScriptFileAction>(actions.front()).path, folder_ / "a.js");
  // The save adds the final line feed to the file, and this difference from the text on screen
  // does not count as a change.
  EXPECT_EQ(ReadFileToString(folder_ / "a.js"), "x\n");
  EXPECT_FALSE(editor_->IsModified());
  // A cancelled dialog runs nothing.
  editor_->Editor().Type("y");
  Draw();
  actions.clear();
  editor_->SaveAs(ScriptEditorFollowUp::kRun);
  // A result without a path is a cancelled dialog. It also has to drop the run that was waiting
  // for the save.
  editor_->HandleFileDialogResult({.kind = FileDialogKind::kSaveScript}, actions);
  EXPECT_TRUE(actions.empty());
  // Without a document nothing runs at all.
  presentation_.export_enabled = false;
  editor_->Run(ScriptAvailabilityOf(presentation_).can_run, actions);
  EXPECT_TRUE(actions.empty());
}

TEST_F(ScriptEditorWindow, ARunErrorOfItsFileMarksTheLineAndOtherFilesLeaveItAlone) {
  editor_->Load(Write("run.js", "a\nb\nc\nd\ne\nf\ng\nh\n"));
  presentation_.last_script_run = {.run_count = 1, .path = folder_ / "run.js", .error_line = 7, .error = "boom"};
  Draw();
  EXPECT_EQ(editor_->Status(), "Line 7: boom");
  ASSERT_EQ(editor_->Editor().ErrorMarks().size(), 1u);
  EXPECT_EQ(editor_->Editor().ErrorMarks().begin()->first, 6);
  // The raised run_count makes this a new run, but its path is another file, so the status of the
  // first run stays.
  presentation_.last_script_run = {.run_count = 2, .path = folder_ / "other.js", .error_line = 2, .error = "x"};
  Draw();
  EXPECT_EQ(editor_->Status(), "Line 7: boom");
  // A line past the end marks the last line.
  presentation_.last_script_run = {.run_count = 3, .path = folder_ / "run.js", .error_line = 99, .error = "late"};
  Draw();
  EXPECT_EQ(editor_->Editor().ErrorMarks().begin()->first, editor_->Editor().Text().LineCount() - 1);
}

TEST_F(ScriptEditorWindow, QuittingWithChangesAsksAndDontSaveLetsTheNextQuitThroughUntilAnotherEdit) {
  EXPECT_FALSE(editor_->RequestExit());
  editor_->Editor().Type("x");
  Draw();
  EXPECT_TRUE(editor_->IsModified());
  // True means that the quit is held back and the prompt is going to ask. False, as on the
  // unchanged script above, lets it go ahead.
  EXPECT_TRUE(editor_->RequestExit());
  Draw();
  const ImGuiWindow* prompt = ImGui::FindWindowByName(kUnsavedScriptPrompt);
  // FindWindowByName also finds a window that was drawn in some earlier frame, so Active has to
  // show that the prompt is open in this one.
  ASSERT_TRUE(prompt != nullptr && prompt->Active);
  const auto actions = PressPromptButton("Don't Save");
  // The prompt sends the exit itself, so the user does not have to quit a second time after
  // choosing.
  EXPECT_EQ(Count<application::ExitAction>(actions), 1u);
  EXPECT_FALSE(editor_->RequestExit()) << "the same changes were already discarded";
  // The discard covers the changes made up to that moment. One more letter is a new change, so the
  // next quit has to ask again.
  editor_->Editor().Type("y");
  Draw();
  EXPECT_TRUE(editor_->RequestExit());
}

TEST_F(ScriptEditorWindow, AMissingRecentScriptSaysSoAndLeavesTheList) {
  const std::filesystem::path kept = Write("kept.js", "k();\n");
  editor_->Load(kept);
  const std::filesystem::path gone = Write("gone.js", "g();\n");
  editor_->Load(gone);
  // The file is removed after it was loaded, so it is both in the recent list and the open
  // document when OpenRecent fails on it.
  std::filesystem::remove(gone);
  std::vector<application::Action> actions;
  editor_->OpenRecent(gone, actions);
  EXPECT_EQ(editor_->Status(), "Could not open gone.js.");
  // The failed open takes gone.js off the list and leaves the other entry in place.
  EXPECT_EQ(editor_->Recent(), (std::vector<std::filesystem::path>{kept}));
  EXPECT_EQ(editor_->Editor().GetText(), "g();\n") << "the document stays";
  // The byte FF does not occur in UTF-8 at all, so this file exists but cannot be opened as text,
  // and the status gives that reason.
  const std::filesystem::path binary = Write("binary.js", "\xFF\xFE");
  editor_->OpenRecent(binary, actions);
  EXPECT_EQ(editor_->Status(), "Could not open binary.js: it is not UTF-8 text.");
}

}  // namespace
}  // namespace gui::detail
