// The keeper over a headless document session: copies follow edits, the list is offered once, and restore and
// discard leave the folder as the user expects.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "HostFixture.h"
#include "app/SaveWorkflow.h"
#include "app/SessionRecoveryDocument.h"
#include "app/SessionSaveHost.h"
#include "services/recovery/RecoveryFiles.h"
#include "session/SessionFixture.h"

namespace {

namespace fs = std::filesystem;
using recovery::RecoveryFiles;
using recovery::RecoveryListItem;

// The fixture pairs a document session with a keeper whose store is a temporary folder, and mostly
// judges the keeper by the file extensions found there. Offered items come back through a callback
// into `shown`: unset means no offer was made, while an empty list means an offer with no entries.
class RecoveryFilesTest : public application::session_test::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    // The process id and the test name keep test processes that run side by side out of each
    // other's folder.
    folder = fs::temp_directory_path() / ("quarvel-recovery-files-test-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The folder is only cleared here, not created, since opening the store creates it. A test can
    // therefore put something else at that path first.
    fs::remove_all(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  // A second keeper on the same folder plays the program's next run. Both callbacks capture the
  // fixture, so a keeper must not outlive it.
  std::unique_ptr<RecoveryFiles> MakeKeeper() {
    auto keeper = std::make_unique<RecoveryFiles>(
        document, [this](std::vector<RecoveryListItem> items) { shown = std::move(items); }, [this] { return now; });
    // `now` stays at 0 in these tests, so a copy has to fall due without the clock moving, which
    // the wait of zero seconds allows.
    keeper->Configure(folder, std::chrono::seconds(0));
    keeper->OpenStore();
    return keeper;
  }
  // Frames until the keeper's background write has landed.
  void Settle(RecoveryFiles& keeper) {
    // 200 frames with 2 ms of sleep give the background write at least 400 ms of real time. The
    // loop has no early end, so it also serves the checks that nothing gets written.
    for (int frame = 0; frame < 200; ++frame) {
      keeper.Update();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  std::vector<std::string> Extensions() const {
    std::vector<std::string> found;
    // Iterating over a missing folder would throw, so it counts as empty. Duplicates are kept, so
    // two entries would show up as two `.json`.
    if (!fs::exists(folder)) return found;
    for (const auto& entry : fs::directory_iterator(folder)) found.push_back(entry.path().extension().string());
    std::ranges::sort(found);
    return found;
  }

  app::SessionRecoveryDocument document{session};
  fs::path folder;
  int64_t now = 0;
  std::optional<std::vector<RecoveryListItem>> shown;
};

TEST_F(RecoveryFilesTest, AnEditIsCopiedAndUndoingToTheSavedStateDeletesTheCopy) {
  auto keeper = MakeKeeper();
  Settle(*keeper);
  // Frames without an edit write no copy; the lock alone marks the running keeper.
  EXPECT_EQ(Extensions(), std::vector<std::string>{".lock"});
  ASSERT_TRUE(DrawEdge(0).has_value());
  Settle(*keeper);
  EXPECT_EQ(Extensions(), (std::vector<std::string>{".json", ".lock", ".qrvl"}));
  ASSERT_TRUE(session.Apply(application::UndoAction{}).has_value());
  // A single frame without Settle is enough, so the copy is deleted within Update and not left to
  // a background write.
  keeper->Update();
  EXPECT_EQ(Extensions(), std::vector<std::string>{".lock"});
}

TEST_F(RecoveryFilesTest, QuittingWithUnsavedChangesLeavesACopyTheNextRunRestores) {
  {
    auto keeper = MakeKeeper();
    ASSERT_TRUE(DrawEdge(0).has_value());
    ASSERT_TRUE(DrawEdge(1).has_value());
    Settle(*keeper);
    keeper->Shutdown();
  }
  // Shutdown removes the lock but leaves the copy. The missing `.lock` is what tells this folder
  // from that of a running keeper.
  EXPECT_EQ(Extensions(), (std::vector<std::string>{".json", ".qrvl"}));

  // The open document goes back to one edge while the copy holds two, so a count of 2 after the
  // restore can come only from the copy.
  ASSERT_TRUE(session.Apply(application::UndoAction{}).has_value());
  ASSERT_EQ(RootElementCount(), 1u);
  auto keeper = MakeKeeper();
  // An offer that is not ready or is blocked must not use up the one offer: the third call still
  // has to show the list.
  keeper->OfferRecovery(/*ready=*/false, /*blocked=*/false);
  keeper->OfferRecovery(/*ready=*/true, /*blocked=*/true);
  EXPECT_FALSE(shown.has_value());
  keeper->OfferRecovery(/*ready=*/true, /*blocked=*/false);
  ASSERT_TRUE(shown.has_value());
  ASSERT_EQ(shown->size(), 1u);
  EXPECT_TRUE(keeper->HasRecoverable());
  EXPECT_TRUE((*shown)[0].savedAt.has_value());

  keeper->Resolve((*shown)[0].id, /*discard=*/false);
  // The open document still has unsaved changes: the replacement waits for the user.
  ASSERT_TRUE(session.HasPendingReplacement());
  // This call comes early on purpose, while the replacement still waits for its answer. It must
  // leave the restore able to finish with the second call, after the load.
  keeper->KeepRestored();
  ASSERT_TRUE(session.ResolvePendingReplacement(true).has_value());
  FinishLoad();
  keeper->KeepRestored();
  EXPECT_EQ(RootElementCount(), 2u);
  EXPECT_TRUE(session.HasUnsavedChanges());
  // The restored work moved into this run's own entry; the old one is gone.
  std::vector<std::string> ids;
  // The files of one entry share their stem, which is its id. Sorted and without duplicates, the
  // stems of `.json`, `.lock` and `.qrvl` come down to one id per entry.
  for (const auto& entry : fs::directory_iterator(folder)) ids.push_back(entry.path().stem().string());
  std::ranges::sort(ids);
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  EXPECT_EQ(ids.size(), 1u);
  EXPECT_NE(ids[0], (*shown)[0].id);
  EXPECT_EQ(Extensions(), (std::vector<std::string>{".json", ".lock", ".qrvl"}));
}

TEST_F(RecoveryFilesTest, DiscardDeletesTheEntryAndACleanShutdownLeavesNothing) {
  {
    auto keeper = MakeKeeper();
    ASSERT_TRUE(DrawEdge(0).has_value());
    Settle(*keeper);
    keeper->Shutdown();
  }
  auto keeper = MakeKeeper();
  keeper->OfferRecovery(true, false);
  ASSERT_EQ(shown->size(), 1u);
  keeper->Resolve((*shown)[0].id, /*discard=*/true);
  EXPECT_EQ(Extensions(), std::vector<std::string>{".lock"});
  keeper->Resolve((*shown)[0].id, /*discard=*/false);  // resolved entries leave the list
  EXPECT_EQ(LastError(), "");
  // This keeper had no Update and wrote no copy, so only its lock is left to remove, even though
  // the session still holds the edge.
  keeper->Shutdown();
  EXPECT_EQ(Extensions(), std::vector<std::string>{});
}

// The user closes the window and answers Discard: the copy goes, and none is written in the frames before the end.
TEST_F(RecoveryFilesTest, DiscardAtQuitDeletesTheCopyAndKeepsNoFurtherOne) {
  auto keeper = MakeKeeper();
  ASSERT_TRUE(DrawEdge(0).has_value());
  Settle(*keeper);
  ASSERT_EQ(Extensions(), (std::vector<std::string>{".json", ".lock", ".qrvl"}));
  app::host_test::FakeServices services;
  app::HostState state;
  // The host gets the keeper so that the Discard answer reaches the copy. The folder is empty,
  // lock included, before Shutdown is called.
  app::SessionSaveHost host(session, state, services, keeper.get());
  app::SaveWorkflow workflow(host);
  workflow.RequestQuit();
  workflow.ResolveDiscard(static_cast<int32_t>(app::SaveWorkflow::PromptAnswer::kDiscard));
  EXPECT_EQ(services.quits, 1);
  EXPECT_EQ(Extensions(), std::vector<std::string>{});
  ASSERT_TRUE(DrawEdge(1).has_value());
  Settle(*keeper);
  keeper->Shutdown();
  EXPECT_EQ(Extensions(), std::vector<std::string>{});

  auto next = MakeKeeper();
  next->OfferRecovery(true, false);
  ASSERT_TRUE(shown.has_value());
  EXPECT_TRUE(shown->empty());
}

TEST_F(RecoveryFilesTest, TheFirstFailedWriteIsReportedOnce) {
  auto keeper = MakeKeeper();
  keeper->OfferRecovery(true, false);
  ASSERT_TRUE(shown.has_value());
  EXPECT_TRUE(shown->empty());
  EXPECT_FALSE(keeper->HasRecoverable());
  // A folder where the model file goes makes every write fail.
  for (const auto& entry : fs::directory_iterator(folder)) {
    // The lock is the only file so far, and its stem is the id the model file will use. Should the
    // iterator also reach the new folder, the stem is the same and create_directory leaves it
    // alone.
    fs::create_directory(folder / (entry.path().stem().string() + ".qrvl"));
  }
  const std::string message =
      "Quarvel could not keep a copy of your unsaved changes in case it closes unexpectedly. Save your work to keep "
      "it safe.";
  // Errors are counted from here, so the second failed write shows as a count that stays at one
  // more.
  const uint64_t errors = session.GetErrorCount();
  ASSERT_TRUE(DrawEdge(0).has_value());
  Settle(*keeper);
  EXPECT_EQ(LastError(), message);
  ASSERT_TRUE(DrawEdge(1).has_value());
  Settle(*keeper);
  EXPECT_EQ(session.GetErrorCount(), errors + 1);
}

TEST_F(RecoveryFilesTest, AStoreThatCannotOpenKeepsNothingAndNeverOffers) {
  fs::create_directories(folder.parent_path());
  // A plain file at the folder's path keeps the store from being created.
  std::ofstream(folder) << "a file where the folder should be";
  auto keeper = MakeKeeper();
  // An edit never falls due for a copy.
  ASSERT_TRUE(DrawEdge(0).has_value());
  keeper->Update();
  EXPECT_EQ(keeper->SecondsUntilDue(), std::numeric_limits<double>::infinity());
  keeper->OfferRecovery(true, false);
  // The offer counts as made although the callback never ran, so a caller that waits for
  // HasOffered does not wait forever.
  EXPECT_TRUE(keeper->HasOffered());
  EXPECT_FALSE(shown.has_value());
  fs::remove(folder);
}

}  // namespace
