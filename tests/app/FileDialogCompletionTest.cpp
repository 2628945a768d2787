/*
 * Checks what happens once a file dialog is answered. A test asks for an export or a save through
 * an action, then hands the dialog's answer to the completion, and reads the result from the
 * shared host state and session. Export settings wait in the state between the two steps and are
 * dropped once the answer arrives, whatever it is.
 */
#include "HostFixture.h"
#include "app/ActionApplication.h"
#include "app/FileDialogCompletion.h"

namespace app::host_test {
namespace {

class FileDialogCompletionTest : public HostTest {
 protected:
  // Stands in for the dialog's answer; a path of nullopt means the user cancelled.
  void Complete(gui::FileDialogKind kind, std::optional<std::filesystem::path> path) {
    CompleteFileDialog(context_, {.kind = kind, .path = std::move(path)});
  }
  // Has to come before the matching Complete call, as it leaves the size and format that the
  // answer is combined with.
  void AskForImage(int32_t format) {
    ApplyAction(context_, application::ExportImageAction{.width = 64, .height = 48, .format = format});
  }
};

// The requested format only counts when no extension is typed: "shot" with format 1 becomes
// shot.jpg, but "shot.png" with format 1 is written as PNG, format 0. An extension is matched in
// either case and kept as typed.
TEST_F(FileDialogCompletionTest, TheChosenImageExtensionDecidesTheFormat) {
  struct Case {
    const char* typed;
    int32_t requested;
    const char* written;
    int32_t format;
  };
  for (const Case& c : {Case{"shot", 1, "shot.jpg", 1}, Case{"shot", 0, "shot.png", 0},
                        Case{"shot.png", 1, "shot.png", 0}, Case{"SHOT.JPEG", 0, "SHOT.JPEG", 1}}) {
    // The cases share one state, so an earlier snapshot would break the count of one below.
    state_.snapshots.clear();
    AskForImage(c.requested);
    Complete(gui::FileDialogKind::kExportImage, folder_ / c.typed);
    ASSERT_EQ(state_.snapshots.size(), 1u) << c.typed;
    const QueuedSnapshot& queued = state_.snapshots.front();
    EXPECT_EQ(queued.path, folder_ / c.written);
    EXPECT_EQ(queued.kind, SnapshotKind::kViewport);
    EXPECT_FALSE(queued.quit_when_done);
    ASSERT_TRUE(queued.image);
    EXPECT_EQ(queued.image->format, c.format) << c.typed;
    EXPECT_EQ(queued.image->width, 64u);
    EXPECT_FALSE(state_.pending_image_export);
    EXPECT_EQ(state_.last_folder, folder_);
  }
}

TEST_F(FileDialogCompletionTest, AnUnknownImageExtensionQueuesNothingAndForgetsTheSettings) {
  AskForImage(0);
  Complete(gui::FileDialogKind::kExportImage, folder_ / "shot.bmp");
  EXPECT_EQ(LastError(), "Image output must use the .png, .jpg or .jpeg extension.");
  EXPECT_TRUE(state_.snapshots.empty());
  EXPECT_FALSE(state_.pending_image_export);
  EXPECT_TRUE(state_.last_folder.empty());
}

TEST_F(FileDialogCompletionTest, CancellingChangesNothingButForgetsTheExportSettings) {
  state_.last_folder = "/start";
  AskForImage(0);
  Complete(gui::FileDialogKind::kExportImage, std::nullopt);
  Complete(gui::FileDialogKind::kOpenModel, std::nullopt);
  EXPECT_FALSE(state_.pending_image_export);
  EXPECT_TRUE(state_.snapshots.empty());
  EXPECT_EQ(state_.last_folder, "/start");
  EXPECT_EQ(session_.GetErrorCount(), 0u);
}

TEST_F(FileDialogCompletionTest, APluginDialogOnlyMovesTheStartFolder) {
  Complete(gui::FileDialogKind::kPluginExport, folder_ / "data.csv");
  EXPECT_EQ(state_.last_folder, folder_);
  EXPECT_EQ(session_.GetErrorCount(), 0u);
}

// The typed name "kept" gains .qrvl. Loading goes on after the dialog completes, so FinishLoad
// must run before the session is checked.
TEST_F(FileDialogCompletionTest, SaveAsThenOpenReturnsTheSavedProject) {
  ApplyAction(context_, application::RequestSaveAction{.save_as = true});
  Complete(gui::FileDialogKind::kSaveProject, folder_ / "kept");
  ASSERT_TRUE(std::filesystem::exists(folder_ / "kept.qrvl"));

  Complete(gui::FileDialogKind::kOpenModel, folder_ / "kept.qrvl");
  FinishLoad();
  EXPECT_EQ(session_.GetDocumentPath(), folder_ / "kept.qrvl");
  EXPECT_EQ(session_.GetErrorCount(), 0u) << LastError();
}

TEST_F(FileDialogCompletionTest, AFileThatDoesNotOpenIsReported) {
  Complete(gui::FileDialogKind::kOpenModel, folder_ / "absent.qrvl");
  FinishLoad();
  EXPECT_GE(session_.GetErrorCount(), 1u);
}

}  // namespace
}  // namespace app::host_test
