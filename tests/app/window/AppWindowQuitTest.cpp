// Closing the window with unsaved work: the unsaved-changes prompt, and what Discard leaves behind.
#include <cstdlib>
#include <filesystem>

#include "AppWindowFixture.h"
#include "model/EdgeInsertionResult.h"
#include "model/Entities.h"
#include "model/FaceFill.h"
#include "model/Model.h"
#include "model/ModelOperation.h"
#include "platform/Window.h"
#include "xtest/XTestDriver.h"

namespace app::window_test {
namespace {

// Both tests begin with Settled and then Modify, because the prompt they wait for depends on the
// document having a change that was not saved.
class AppWindowQuit : public AppWindowTest {
 protected:
  // Two conditions must hold in the same check: a layout at rest and an idle App. The tests later
  // click at fixed window coordinates, which fit a layout that has stopped moving.
  Step Settled() {
    return WaitFor([this] { return Impl().gui.IsSettled() && !Impl().IsBusy(); }, "a settled layout");
  }
  // An edge, so that the document has unsaved changes.
  Step Modify() {
    // A failure at any stage comes back as an error naming that stage, which leaves the result
    // without a value and fails the assertion. Nothing counts as done until the commit has
    // succeeded too.
    return Do([this] {
      ASSERT_TRUE(Impl()
                      .session
                      .RunEditTask([](document::DocumentTask& task) -> document::TaskResult {
                        auto operation = task.model.BeginOperation("Line");
                        if (!operation) return std::unexpected(document::DocumentError{5, "operation"});
                        if (!task.model.GetRootEntities().AddEdge(*operation, {0, 0, 0}, {1, 0, 0}, std::nullopt, {})) {
                          return std::unexpected(document::DocumentError{5, "edge"});
                        }
                        if (!operation->Commit()) return std::unexpected(document::DocumentError{5, "commit"});
                        return {};
                      })
                      .has_value());
    });
  }
};

TEST_F(AppWindowQuit, UnsavedChangesAreAskedAboutAndDiscardEndsTheRun) {
  // Opened ahead of the run, so a missing X connection ends the test here; the steps hold the
  // driver by reference.
  auto driver = xtest::XTestDriver::Open();
  ASSERT_TRUE(driver.has_value()) << driver.error();
  uint64_t errors_before_drop = 0;
  const int exit_code =
      Run({}, {Settled(), Modify(), Frames(2),
               Do([&] { EXPECT_TRUE(driver->RequestClose(Impl().window_title)) << Impl().window_title; }),
               WaitFor([this] { return Impl().save_workflow.IsQuitPending(); }, "the quit request"),
               WaitFor([this] { return Impl().gui.IsModalActive(); }, "the unsaved-changes prompt"), Frames(2), Do([&] {
                 SaveScreenshot("unsaved_changes");
                 // Sampled right before the drop, so the later comparison sees errors raised by
                 // the drop and not earlier ones.
                 errors_before_drop = Impl().session.GetErrorCount();
                 platform::WindowEvent drop;
                 drop.type = platform::EventType::kFilesDropped;
                 Send(drop);
               }),
               Frames(1), Do([&] {
                 EXPECT_EQ(Impl().session.GetErrorCount(), errors_before_drop) << "the drop is ignored";
                 // Still pending means the drop neither cancelled nor answered the prompt, so the
                 // click on Discard has something to act on.
                 EXPECT_TRUE(Impl().save_workflow.IsQuitPending());
                 // The prompt's Discard button, centred in the window.
                 Click(480, 343);
               }),
               WaitFor([] { return false; }, "the App to end the run after Discard", 300)});
  // The last step waits on a condition that is never true, so the App itself has to end the run.
  EXPECT_EQ(exit_code, 0);
}

// The recovery copy at rest was written before the window closed; Discard takes it away with the changes.
TEST_F(AppWindowQuit, DiscardAtQuitLeavesNoRecoveryCopyAndTheNextStartOffersNothing) {
  const std::filesystem::path recovery = folder_ / "data" / "recovery";
  // The error code keeps a missing folder from throwing: the scan then ends at once and the answer
  // is false. The extension is compared with its dot.
  const auto has_file_with = [&](std::string_view extension) {
    std::error_code error;
    for (std::filesystem::directory_iterator it(recovery, error), end; !error && it != end; it.increment(error)) {
      if (it->path().extension() == extension) return true;
    }
    return false;
  };
  auto driver = xtest::XTestDriver::Open();
  ASSERT_TRUE(driver.has_value()) << driver.error();
  // Stays set for both runs below, since they share this process.
  setenv("QUARVEL_RECOVERY_SECONDS", "0", 1);
  const int exit_code =
      Run({}, {Settled(), Modify(),
               WaitFor([&] { return has_file_with(".qrvl") && has_file_with(".json"); }, "the recovery copy", 2000),
               Do([&] { EXPECT_TRUE(driver->RequestClose(Impl().window_title)); }),
               WaitFor([this] { return Impl().gui.IsModalActive(); }, "the unsaved-changes prompt"), Frames(2),
               Do([this] { Click(480, 343); }),  // Discard
               WaitFor([] { return false; }, "the App to end the run after Discard", 300)});
  EXPECT_EQ(exit_code, 0);
  EXPECT_FALSE(has_file_with(".qrvl"));
  EXPECT_FALSE(has_file_with(".json"));

  // Waits until the check has happened; before that, finding nothing recoverable would prove
  // nothing.
  Run({}, {WaitFor([this] { return Impl().recovery.HasOffered(); }, "the recovery check"), Frames(3), Do([this] {
             EXPECT_FALSE(Impl().recovery.HasRecoverable());
             EXPECT_FALSE(Impl().gui.IsModalActive());
             SaveScreenshot("after_discard_at_quit");
           })});
  // Left set, the variable would reach later tests in this process.
  unsetenv("QUARVEL_RECOVERY_SECONDS");
}

}  // namespace
}  // namespace app::window_test
