/*
 * Runs the save workflow against a host that records calls, and compares the effects it asks for
 * and their order. A quit request or a held-back document raises the question, and ResolveDiscard
 * takes the answer as a number. Answer 0 saves, through a dialog when there is no project file to
 * save in place; CompleteSaveDialog then brings the chosen path, and ConfirmOverwrite must follow
 * when that file exists. After a successful save the waiting quit or replacement goes ahead; a
 * cancelled dialog, a refused overwrite or a failed save drops it. A dialog that cannot open is
 * different: the question stays.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/SaveWorkflow.h"

namespace app {
namespace {

// Records every effect in order, as "name:argument".
class FakeSaveHost : public SaveWorkflow::Host {
 public:
  bool IsDocumentAvailable() const override { return available; }
  std::filesystem::path DocumentPath() const override { return document_path; }
  // The call is recorded before the result is given, so a failed save still leaves its "save:"
  // entry.
  bool SaveAs(const std::filesystem::path& path) override {
    calls.push_back("save:" + path.string());
    return save_succeeds;
  }
  // A refused dialog is recorded too, which is why "dialog:" can be followed directly by
  // "report:".
  bool ShowSaveDialog(const std::filesystem::path& default_name) override {
    calls.push_back("dialog:" + default_name.string());
    return dialog_opens;
  }
  void ResolvePendingReplacement(bool proceed) override {
    calls.push_back(proceed ? "resolve:proceed" : "resolve:drop");
  }
  void Quit() override { calls.push_back("quit"); }
  void ReportMessage(std::string message) override { calls.push_back("report:" + message); }

  bool available = true;
  std::filesystem::path document_path;
  bool save_succeeds = true;
  bool dialog_opens = true;
  std::vector<std::string> calls;
};

class SaveWorkflowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("save_workflow_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // A file left by an aborted run would turn a new destination into an overwrite question, so
    // the folder starts empty.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // The file's existence alone brings up the overwrite question. The fake host writes nothing, so
  // the text stays as it is.
  std::filesystem::path ExistingFile(const std::string& name) {
    std::ofstream(folder_ / name) << "old";
    return folder_ / name;
  }

  // The user closed the window with unsaved changes and answered the prompt with save.
  void QuitAndAnswerSave() {
    workflow_.RequestQuit();
    workflow_.ResolveDiscard(0);
  }

  // The argument of ShouldPromptDiscard tells whether a document is held back. With false, only a
  // pending quit could raise the prompt, so this also shows that the quit is forgotten.
  void ExpectIdle() const {
    EXPECT_FALSE(workflow_.IsQuitPending());
    EXPECT_FALSE(workflow_.IsBusy());
    EXPECT_FALSE(workflow_.ShouldPromptDiscard(false));
  }

  std::filesystem::path folder_;
  FakeSaveHost host_;
  // The workflow works on `host_` itself, so a test can change the host's answers midway. The host
  // must be declared first to be there when the workflow is built.
  SaveWorkflow workflow_{host_};
};

TEST_F(SaveWorkflowTest, ProposesTheProjectNameInTheDialog) {
  struct Case {
    const char* document;
    bool save_as;
    const char* proposed;
  };
  // Only the last extension gives way to `.qrvl`: house.skp becomes house.qrvl, a.b.qrvl keeps its
  // inner dot, and sketch gains the extension. house.skp opens the dialog even for a plain save,
  // because it is not a project file.
  for (const Case& c : {Case{"", false, "Untitled.qrvl"}, Case{"/models/house.skp", false, "house.qrvl"},
                        Case{"/models/a.b.qrvl", true, "a.b.qrvl"}, Case{"/models/sketch", true, "sketch.qrvl"}}) {
    FakeSaveHost host;
    host.document_path = c.document;
    SaveWorkflow workflow(host);
    workflow.RequestSave(c.save_as);
    EXPECT_EQ(host.calls, std::vector<std::string>{std::string("dialog:") + c.proposed}) << c.document;
  }
}

TEST_F(SaveWorkflowTest, SavesAProjectInPlaceWhateverTheCaseOfItsExtension) {
  // The extension matches in any case, and the path reaches the host as it was spelled, without a
  // dialog or an overwrite question.
  host_.document_path = "/models/house.QRVL";
  workflow_.RequestSave(false);
  EXPECT_EQ(host_.calls, std::vector<std::string>{"save:/models/house.QRVL"});
}

TEST_F(SaveWorkflowTest, WithoutADocumentTheSaveForThePromptIsDropped) {
  host_.available = false;
  QuitAndAnswerSave();
  EXPECT_EQ(host_.calls, std::vector<std::string>{"resolve:drop"});
  ExpectIdle();
}

TEST_F(SaveWorkflowTest, CancellingTheDialogAfterQuitKeepsTheProgramRunning) {
  QuitAndAnswerSave();
  EXPECT_TRUE(workflow_.IsQuitPending());
  EXPECT_FALSE(workflow_.ShouldPromptDiscard(false)) << "no prompt while the dialog is up";
  // No path means the dialog was cancelled. That gives up the quit as well and does not lead back
  // to the prompt.
  workflow_.CompleteSaveDialog(std::nullopt);
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"dialog:Untitled.qrvl", "resolve:drop"}));
  ExpectIdle();
}

TEST_F(SaveWorkflowTest, ConfirmedOverwriteAfterQuitSavesThenQuits) {
  const auto existing = ExistingFile("kept.qrvl");
  QuitAndAnswerSave();
  workflow_.CompleteSaveDialog(existing);
  EXPECT_TRUE(workflow_.IsBusy());
  EXPECT_EQ(workflow_.OverwritePath(), existing);
  EXPECT_FALSE(workflow_.ShouldPromptDiscard(true)) << "the overwrite question is shown instead";
  workflow_.ConfirmOverwrite(true);
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"dialog:Untitled.qrvl", "save:" + existing.string(), "quit"}));
  ExpectIdle();
}

TEST_F(SaveWorkflowTest, RefusedOverwriteOrFailedSaveKeepsTheProgramRunning) {
  const auto existing = ExistingFile("kept.qrvl");
  // With false no save is tried; with true the save is tried and fails. Both rounds use the same
  // workflow, so the first must leave nothing pending for the second.
  for (bool overwrite : {false, true}) {
    host_.calls.clear();
    host_.save_succeeds = false;
    QuitAndAnswerSave();
    workflow_.CompleteSaveDialog(existing);
    workflow_.ConfirmOverwrite(overwrite);
    EXPECT_EQ(host_.calls.back(), "resolve:drop") << overwrite;
    EXPECT_EQ(std::ranges::count(host_.calls, std::string("quit")), 0) << overwrite;
    EXPECT_FALSE(workflow_.OverwritePath());
    ExpectIdle();
  }
}

TEST_F(SaveWorkflowTest, QuitRequestsWhileAskingChangeNothingAndDuringASaveQuitAfterIt) {
  workflow_.RequestQuit();
  workflow_.RequestQuit();
  EXPECT_TRUE(workflow_.IsQuitPending());
  EXPECT_TRUE(workflow_.ShouldPromptDiscard(false));
  EXPECT_TRUE(host_.calls.empty());

  // The prompt answered for a held-back document; the user then closes the window while the dialog is up.
  SaveWorkflow replacing(host_);
  // No quit was requested before this answer, so it belongs to the held-back document. The quit
  // that arrives during the dialog takes over, and the last call is "quit" and not
  // "resolve:proceed".
  replacing.ResolveDiscard(0);
  replacing.RequestQuit();
  replacing.CompleteSaveDialog(folder_ / "new");
  EXPECT_EQ(host_.calls.back(), "quit");
  EXPECT_EQ(host_.calls[host_.calls.size() - 2], "save:" + (folder_ / "new.qrvl").string());
}

TEST_F(SaveWorkflowTest, PromptAnswers) {
  struct Case {
    bool quit;
    int32_t answer;
    std::vector<std::string> calls;
  };
  // Answer 1 goes ahead without saving, as a quit or as a replacement, and 2 drops either one. An
  // unknown answer such as 7 has no effect, so the quit stays pending.
  for (const Case& c : {Case{true, 1, {"quit"}}, Case{false, 1, {"resolve:proceed"}}, Case{true, 2, {"resolve:drop"}},
                        Case{false, 2, {"resolve:drop"}}, Case{true, 7, {}}}) {
    FakeSaveHost host;
    SaveWorkflow workflow(host);
    if (c.quit) workflow.RequestQuit();
    workflow.ResolveDiscard(c.answer);
    EXPECT_EQ(host.calls, c.calls) << c.quit << " " << c.answer;
    EXPECT_EQ(workflow.IsQuitPending(), c.answer == 7 && c.quit);
  }
}

// A dialog that cannot open (another one is up, or its answer was not taken yet) must not lose the question.
TEST_F(SaveWorkflowTest, ARefusedDialogKeepsThePendingQuestionAndSaysWhy) {
  host_.dialog_opens = false;
  QuitAndAnswerSave();
  EXPECT_EQ(host_.calls.back(), "report:Finish the open file dialog first.");
  EXPECT_TRUE(workflow_.IsQuitPending());
  EXPECT_TRUE(workflow_.ShouldPromptDiscard(false)) << "the prompt comes back";

  // Once the other dialog is gone, answering save again works.
  host_.dialog_opens = true;
  workflow_.ResolveDiscard(0);
  workflow_.CompleteSaveDialog(folder_ / "later");
  EXPECT_EQ(host_.calls.back(), "quit");
}

TEST_F(SaveWorkflowTest, ARefusedDialogLeavesAHeldBackDocumentWaiting) {
  host_.dialog_opens = false;
  workflow_.ResolveDiscard(0);
  EXPECT_EQ(host_.calls,
            (std::vector<std::string>{"dialog:Untitled.qrvl", "report:Finish the open file dialog first."}));
  // The host got no "resolve:" call, so the held-back document still waits and the prompt may
  // return.
  EXPECT_TRUE(workflow_.ShouldPromptDiscard(true));

  host_.calls.clear();
  // A save the user asked for directly has no question behind it, so after the refusal the
  // workflow is idle.
  workflow_.RequestSave(true);
  EXPECT_EQ(host_.calls.back(), "report:Finish the open file dialog first.");
  ExpectIdle();
}

TEST_F(SaveWorkflowTest, DestinationOfTheChosenPath) {
  ExistingFile("file.txt");
  struct Case {
    std::filesystem::path chosen;
    std::string saved;
  };
  // 300 characters exceed the 255-byte name limit of common Linux file systems, so looking up the
  // path fails with an error and does not just find nothing.
  const std::string long_name(300, 'n');
  // A name without an extension gets `.qrvl`, while one with a different extension is turned down,
  // not renamed. An empty `saved` marks the destinations that must not be saved to.
  for (const Case& c : {
           Case{folder_ / "fresh", "save:" + (folder_ / "fresh.qrvl").string()},
           // A file where a folder should be is a destination that does not exist.
           Case{folder_ / "file.txt" / "inner.qrvl", "save:" + (folder_ / "file.txt" / "inner.qrvl").string()},
           Case{folder_ / "notes.txt", ""},
           Case{folder_ / (long_name + ".qrvl"), ""},
       }) {
    host_.calls.clear();
    // The answer comes without a quit request, so a successful save ends in "resolve:proceed" and
    // not in "quit".
    workflow_.ResolveDiscard(0);
    workflow_.CompleteSaveDialog(c.chosen);
    const auto saves =
        std::ranges::count_if(host_.calls, [](const std::string& call) { return call.starts_with("save:"); });
    if (c.saved.empty()) {
      EXPECT_EQ(saves, 0) << c.chosen;
      EXPECT_EQ(host_.calls.back(), "resolve:drop") << c.chosen;
    } else {
      EXPECT_EQ(host_.calls, (std::vector<std::string>{"dialog:Untitled.qrvl", c.saved, "resolve:proceed"}));
    }
    ExpectIdle();
  }
}

TEST_F(SaveWorkflowTest, ReportsWhyTheDestinationCouldNotBeChecked) {
  // No question is open here, so the message is the only effect and no "resolve:" call follows.
  workflow_.CompleteSaveDialog(folder_ / (std::string(300, 'n') + ".qrvl"));
  EXPECT_EQ(host_.calls,
            std::vector<std::string>{"report:Could not check the project destination: File name too long"});
}

}  // namespace
}  // namespace app
