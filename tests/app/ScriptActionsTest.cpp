// The App's requests about scripts and the console, and the record of its script file runs.
#include <gtest/gtest.h>

#include <fstream>

#include "HostFixture.h"
#include "app/ActionApplication.h"
#include "app/FileDialogCompletion.h"
#include "app/ScriptRuns.h"

namespace app::host_test {
namespace {

// Actions go through ApplyAction on a shared context, and the tests look at the state, the dialogs
// and the presentation that result. Until StartScripts fills in `context_.scripts`, the actions
// run as in a program without scripting.
class ScriptActionsTest : public HostTest {
 protected:
  void Apply(const application::Action& action) { ApplyAction(context_, action); }
  void StartScripts() {
    // Start returns nothing on success, and only then is the context given the scripts.
    ASSERT_EQ(scripts_.Start(), std::nullopt);
    context_.scripts = &scripts_;
  }
  std::filesystem::path Write(const char* name, const char* text) {
    std::ofstream(folder_ / name) << text;
    return folder_ / name;
  }
  // Each call fills a fresh state, so a value taken earlier can be compared with a later one.
  application::PresentationState Presented() {
    application::PresentationState presentation;
    scripts_.Present(presentation);
    return presentation;
  }

  ScriptRuns scripts_;
};

TEST_F(ScriptActionsTest, WithoutScriptingOnlyTheFileToRunIsKept) {
  state_.last_folder = folder_;
  Apply(application::RequestRunScriptAction{});
  Apply(application::SubmitConsoleLineAction{"1"});
  Apply(application::RunInConsoleAction{"2"});
  Apply(application::ClearConsoleAction{});
  EXPECT_TRUE(services_.dialogs.empty());
  // The path is only noted in `pending_script`; the file does not exist and nothing opens it. A
  // request that did not come from the dialog leaves `report_failure` off.
  Apply(application::RunScriptFileAction{folder_ / "a.js"});
  ASSERT_TRUE(state_.pending_script);
  EXPECT_EQ(state_.pending_script->path, folder_ / "a.js");
  EXPECT_FALSE(state_.pending_script->report_failure);
  const application::PresentationState presentation = Presented();
  EXPECT_FALSE(presentation.scripting_available);
  EXPECT_EQ(presentation.console_lines, nullptr);
}

TEST_F(ScriptActionsTest, TheConsoleTakesLinesAndBlocksAndClears) {
  StartScripts();
  // "[1," is not a complete expression, so the console holds it and waits. The next line completes
  // it to [1,2].length, which gives 2.
  Apply(application::SubmitConsoleLineAction{"[1,"});
  EXPECT_TRUE(Presented().console_input_pending);
  Apply(application::SubmitConsoleLineAction{"2].length"});
  // A block is taken whole, line break included, and gives one result: 3 * 2 = 6.
  Apply(application::RunInConsoleAction{"const x = 3\nx * 2"});
  // Taken after the echoes are in, so a higher revision later can come only from the queued run.
  const uint64_t before_run = Presented().console_revision;
  scripts_.RunQueued(session_, kInterfaceScriptLimit, "Quarvel");
  application::PresentationState presentation = Presented();
  EXPECT_TRUE(presentation.scripting_available);
  EXPECT_FALSE(presentation.console_input_pending);
  EXPECT_GT(presentation.console_revision, before_run);
  ASSERT_NE(presentation.console_lines, nullptr);
  // The echoes come as the lines are submitted, the results as the queue runs.
  EXPECT_EQ(*presentation.console_lines, "> [1,\n... 2].length\n> const x = 3\n... x * 2\n2\n6\n");
  Apply(application::ClearConsoleAction{});
  // Clearing leaves an empty text, not a null pointer as without scripting.
  EXPECT_EQ(*Presented().console_lines, "");
}

// A file given by the console window and a file chosen in the run-script dialog in the same frame: the dialog's
// wins, and its failure is to be reported.
TEST_F(ScriptActionsTest, TheRunScriptDialogStartsInTheLastFolderAndItsChoiceWins) {
  StartScripts();
  state_.last_folder = folder_;
  Apply(application::RequestRunScriptAction{});
  ASSERT_EQ(services_.dialogs.size(), 1U);
  EXPECT_EQ(services_.dialogs[0].kind, gui::FileDialogKind::kRunScript);
  EXPECT_EQ(services_.dialogs[0].directory, folder_);

  Apply(application::RunScriptFileAction{folder_ / "from-console.js"});
  // The choice lies in a subfolder, so the check of `last_folder` below can tell the folder of the
  // chosen file from the one the dialog started in.
  const std::filesystem::path chosen = folder_ / "scripts" / "chosen.js";
  CompleteFileDialog(context_, {.kind = gui::FileDialogKind::kRunScript, .path = chosen});
  ASSERT_TRUE(state_.pending_script);
  EXPECT_EQ(state_.pending_script->path, chosen);
  EXPECT_TRUE(state_.pending_script->report_failure);
  EXPECT_EQ(state_.last_folder, folder_ / "scripts");

  CompleteFileDialog(context_, {.kind = gui::FileDialogKind::kRunScript, .path = std::nullopt});
  EXPECT_EQ(state_.pending_script->path, chosen) << "a cancelled dialog changes nothing";
}

TEST_F(ScriptActionsTest, EveryFileRunIsRecordedWithItsErrorLine) {
  StartScripts();
  // The throw stands on the second line, and `error_line` counts from 1, so 2 is expected.
  const auto failing = Write("fail.js", "const a = 1;\nthrow new Error('second line');\n");
  const auto passing = Write("pass.js", "console.log('fine')");
  ASSERT_FALSE(scripts_.RunFileAndRecord(session_, failing, std::nullopt, "Quarvel").has_value());
  application::ScriptRunPresentation run = Presented().last_script_run;
  EXPECT_EQ(run.run_count, 1U);
  EXPECT_EQ(run.path, failing);
  EXPECT_EQ(run.error_line, 2U);
  EXPECT_EQ(run.error, "Error: second line");

  // The same file fails again to show that runs are counted, not files: two failing and one
  // passing make 3. The passing run must also clear the error and line of the run before it.
  ASSERT_FALSE(scripts_.RunFileAndRecord(session_, failing, std::nullopt, "Quarvel").has_value());
  ASSERT_TRUE(scripts_.RunFileAndRecord(session_, passing, std::nullopt, "Quarvel").has_value());
  run = Presented().last_script_run;
  EXPECT_EQ(run.run_count, 3U);
  EXPECT_EQ(run.path, passing);
  EXPECT_EQ(run.error_line, std::nullopt);
  EXPECT_EQ(run.error, "");
  // The console also saw the two earlier runs, so only this run's heading and output are searched
  // for.
  EXPECT_NE(Presented().console_lines->find("// Running " + passing.string() + "\nfine\n"), std::string::npos);
}

}  // namespace
}  // namespace app::host_test
