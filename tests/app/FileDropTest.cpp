/*
 * Checks which dropped files are opened, refused with a message or ignored. A drop returns true
 * when a load was started, which then has to be finished before the document is checked. The save
 * workflow is consulted too: while it waits for an answer, drops do nothing and report nothing.
 */
#include <fstream>

#include "HostFixture.h"
#include "app/ActionApplication.h"
#include "app/FileDrop.h"

namespace app::host_test {
namespace {

using FileDropTest = HostTest;

TEST_F(FileDropTest, OnlyOneFileAtATime) {
  EXPECT_FALSE(HandleFileDrop(context_, {(folder_ / "a.qrvl").string(), (folder_ / "b.qrvl").string()}));
  EXPECT_EQ(LastError(), "Drop one file at a time.");
  EXPECT_FALSE(session_.IsBusy());
}

TEST_F(FileDropTest, AModelOpensWhateverTheCaseOfItsExtension) {
  ASSERT_TRUE(session_.SaveAs(folder_ / "kept.qrvl").has_value());
  std::filesystem::rename(folder_ / "kept.qrvl", folder_ / "KEPT.QRVL");
  EXPECT_TRUE(HandleFileDrop(context_, {(folder_ / "KEPT.QRVL").string()}));
  FinishLoad();
  EXPECT_EQ(session_.GetDocumentPath(), folder_ / "KEPT.QRVL");
  EXPECT_EQ(state_.last_folder, folder_);
}

TEST_F(FileDropTest, OtherFilesAreRefused) {
  EXPECT_FALSE(HandleFileDrop(context_, {(folder_ / "notes.txt").string()}));
  EXPECT_EQ(LastError(), "Choose a .skp or .qrvl file, or a file Quarvel or a plugin imports.");
}

TEST_F(FileDropTest, IgnoredWhileAQuitOrAnOverwriteIsAsked) {
  save_workflow_.RequestQuit();
  EXPECT_FALSE(HandleFileDrop(context_, {(folder_ / "a.qrvl").string()}));
  save_workflow_.ResolveDiscard(2);

  // The file has to exist beforehand, so that choosing its name raises the overwrite question and
  // keeps the workflow busy.
  std::ofstream(folder_ / "existing.qrvl") << "old";
  ApplyAction(context_, application::RequestSaveAction{.save_as = true});
  save_workflow_.CompleteSaveDialog(folder_ / "existing.qrvl");
  ASSERT_TRUE(save_workflow_.IsBusy());
  EXPECT_FALSE(HandleFileDrop(context_, {(folder_ / "notes.txt").string()}));
  // The text file would normally be reported as unsupported, so a count of zero shows that the
  // drop was ignored before its type was looked at.
  EXPECT_EQ(session_.GetErrorCount(), 0u);
}

}  // namespace
}  // namespace app::host_test
