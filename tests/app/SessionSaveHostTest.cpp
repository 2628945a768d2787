/*
 * Saves a project through the host and through the save workflow, then checks the file on disk,
 * the folder remembered for the next dialog and the error shown. The fixture's state, dialog list
 * and session are shared by the host and the workflow, so the effect of a save is read from them
 * afterwards.
 */
#include "HostFixture.h"
#include "app/SessionSaveHost.h"

namespace app::host_test {
namespace {

using SessionSaveHostTest = HostTest;

TEST_F(SessionSaveHostTest, ASavedProjectsFolderIsWhereTheNextDialogStarts) {
  state_.last_folder = "/elsewhere";
  ASSERT_TRUE(save_host_.SaveAs(folder_ / "box.qrvl"));
  EXPECT_TRUE(std::filesystem::exists(folder_ / "box.qrvl"));
  EXPECT_EQ(state_.last_folder, folder_);

  ASSERT_TRUE(save_host_.ShowSaveDialog("box.qrvl"));
  ASSERT_EQ(services_.dialogs.size(), 1u);
  EXPECT_EQ(services_.dialogs[0].kind, gui::FileDialogKind::kSaveProject);
  EXPECT_EQ(services_.dialogs[0].directory, folder_);
  EXPECT_EQ(services_.dialogs[0].defaultName, "box.qrvl");
}

TEST_F(SessionSaveHostTest, AFailedSaveIsReportedAndKeepsTheFolder) {
  state_.last_folder = "/elsewhere";
  // Nothing creates the "missing" folder, so the save already fails at its temporary file and
  // last_folder must keep its old value.
  EXPECT_FALSE(save_host_.SaveAs(folder_ / "missing" / "box.qrvl"));
  EXPECT_EQ(LastError(), "Could not create a temporary file beside the project (No such file or directory)");
  EXPECT_EQ(state_.last_folder, "/elsewhere");
}

TEST_F(SessionSaveHostTest, SavingThroughTheWorkflowWritesTheChosenFile) {
  save_workflow_.RequestSave(false);
  ASSERT_EQ(services_.dialogs.size(), 1u);
  EXPECT_EQ(services_.dialogs[0].defaultName, "Untitled.qrvl");
  // The chosen name has no extension; the file and the document path both have to end in .qrvl.
  save_workflow_.CompleteSaveDialog(folder_ / "chosen");
  EXPECT_TRUE(std::filesystem::exists(folder_ / "chosen.qrvl"));
  EXPECT_EQ(session_.GetDocumentPath(), folder_ / "chosen.qrvl");
}

}  // namespace
}  // namespace app::host_test
