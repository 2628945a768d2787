// Recovery copies as a user meets them: the program is killed or told to end by a signal with unsaved work, and the
// next start offers it back.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "../ProgramRun.h"
#include "AppWindowFixture.h"
#include "AutomationRun.h"
#include "app/ActionApplication.h"
#include "application/actions/HostAction.h"
#include "model/Entities.h"
#include "model/Model.h"
#include "platform/Window.h"
#include "tools/ToolKind.h"
#include "xtest/XTestDriver.h"

namespace app::window_test {
namespace {

namespace fs = std::filesystem;

// The ids of the entries in the recovery folder, and whether each has its model file.
std::set<std::string> EntriesWithModels(const fs::path& folder) {
  // A missing or unreadable folder gives an empty set, not an exception, so callers may poll
  // before the program has created it.
  std::set<std::string> ids;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    // The model file alone makes an entry: abc.qrvl adds "abc", while abc.json and abc.lock add
    // nothing.
    if (it->path().extension() == ".qrvl") ids.insert(it->path().stem().string());
  }
  return ids;
}

bool HasFile(const fs::path& folder, const std::string& name) {
  return fs::exists(folder / name);
}

TEST_F(AppWindowTest, WorkOfAKilledRunIsOfferedAndRestoredAtTheNextStart) {
  const fs::path recovery = folder_ / "data" / "recovery";
  // The temporary stream closes at the end of the statement, so the script is complete on disk
  // before the program starts. It draws one square face, which the restored model is later counted
  // by.
  std::ofstream(folder_ / "edit.js") << "quarvel.activeModel.operation('Face', () => "
                                        "quarvel.activeModel.entities.addFace([[0, 0, 0], [2, 0, 0], [2, 2, 0], "
                                        "[0, 2, 0]]));\n";
  // Declared outside the block because the id is needed after the killed program's run object is
  // gone.
  std::string killed_id;
  {
    app_test::ProgramRun run(QUARVEL_PROGRAM, folder_, {"--run-script", "edit.js"},
                             {"QUARVEL_RECOVERY_SECONDS=0", "QUARVEL_WELCOME=off"});
    ASSERT_TRUE(run.Started());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(180);
    // Ends early if the program exits by itself; otherwise the deadline bounds the wait.
    while (run.Running() && std::chrono::steady_clock::now() < deadline) {
      const std::set<std::string> ids = EntriesWithModels(recovery);
      // Waits for the .json of the same id as well, so that the kill does not land between the
      // writing of the two files.
      if (!ids.empty() && HasFile(recovery, *ids.begin() + ".json")) {
        killed_id = *ids.begin();
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // An empty id covers both an early exit and a timeout, so the program's own error output is
    // printed to tell them apart.
    ASSERT_FALSE(killed_id.empty()) << "no recovery copy appeared: " << run.Errors();
    run.Kill();
  }
  ASSERT_TRUE(HasFile(recovery, killed_id + ".lock"));  // a crash leaves its lock file, no longer held

  std::string own_id;
  Run({}, {WaitFor([this] { return Impl().recovery.HasRecoverable(); }, "the recovery offer"),
           WaitFor([this] { return Impl().gui.IsModalActive(); }, "the recovery dialog"), Frames(3),
           Do([this] { SaveScreenshot("recovery_offered"); }),
           // What the dialog's Restore button sends.
           Do([&] { ApplyAction(Impl().context, application::ResolveRecoveryAction{.id = killed_id}); }),
           WaitFor(
               [this] {
                 // Busy is tested first, so the model is not read while the session is at work.
                 return !Impl().session.IsBusy() && Impl().session.GetModel().GetRootEntities().GetFaces().size() == 1;
               },
               "the restored face"),
           WaitFor([&] { return !HasFile(recovery, killed_id + ".qrvl"); }, "the old entry to go"), Frames(3), Do([&] {
             EXPECT_TRUE(Impl().session.HasUnsavedChanges());
             const std::set<std::string> ids = EntriesWithModels(recovery);
             // The old model file is gone by now, so the one entry left must be the copy this run
             // made of the restored work. With none, taking the first id below would be invalid.
             ASSERT_EQ(ids.size(), 1u);
             own_id = *ids.begin();
             SaveScreenshot("recovery_restored");
             platform::Quit();
           })});
  // Quitting with unsaved changes leaves the copy for the next run, without a lock file.
  EXPECT_NE(own_id, killed_id);
  // Read after the run has returned, so these files are what the next start would find.
  EXPECT_TRUE(HasFile(recovery, own_id + ".qrvl"));
  EXPECT_TRUE(HasFile(recovery, own_id + ".json"));
  EXPECT_FALSE(HasFile(recovery, own_id + ".lock"));
  EXPECT_FALSE(HasFile(recovery, killed_id + ".lock"));
}

// The user draws a rectangle and leaves the window alone: the resting window wakes for the copy on its own.
TEST_F(AppWindowTest, AnEditIsCopiedWhileTheWindowRestsWithoutInput) {
  const fs::path recovery = folder_ / "data" / "recovery";
  // Two seconds leave time to draw the rectangle before a copy is due; the check for an empty
  // folder below relies on that.
  setenv("QUARVEL_RECOVERY_SECONDS", "2", 1);
  // Shared by the waker thread and the steps. The plain fields are written before woken is set and
  // read after it is seen set or after the join, so woken alone needs to be atomic.
  struct RestRecord {
    std::atomic<bool> woken = false;
    bool copied = false;
    double seconds = 0;
    uint64_t frames = 0;
  };
  auto record = std::make_shared<RestRecord>();
  std::thread waker;
  const auto face_count = [this] { return Impl().session.GetModel().GetRootEntities().GetFaces().size(); };
  Run({}, {WaitFor([this] { return Impl().gui.IsSettled() && !Impl().IsBusy(); }, "a settled layout"), Do([this] {
             const WindowPoint at = ViewPoint(200, 200);
             RealMoveTo(static_cast<int>(at.x), static_cast<int>(at.y));
             RealKey(XK_r);
           }),
           WaitFor([this] { return Impl().session.GetActiveToolKind() == tools::ToolKind::kRectangle; }, "the tool"),
           Do([this] { RealClick(); }), Frames(3), Do([this] {
             // The opposite corner, 120 to the right of the first click and 80 below it.
             const WindowPoint to = ViewPoint(320, 280);
             RealMoveTo(static_cast<int>(to.x), static_cast<int>(to.y));
           }),
           Frames(3), Do([this] { RealClick(); }), WaitFor([&] { return face_count() == 1; }, "the rectangle's face"),
           Do([&] {
             // A copy already there would end the watch at once and show nothing about the resting
             // window.
             ASSERT_TRUE(EntriesWithModels(recovery).empty()) << "copied before the pause in input";
             auto driver = xtest::XTestDriver::Open();
             ASSERT_TRUE(driver.has_value()) << driver.error();
             const auto origin = driver->WindowOrigin(Impl().window_title);
             ASSERT_TRUE(origin.has_value());
             // Rest begins before the thread does, so its clock and frame count do not include the
             // drawing above.
             SetResting(true);
             // Watches the folder from beside the resting window, then wakes it with a pointer move.
             waker = std::thread([&, driver = std::make_shared<xtest::XTestDriver>(std::move(*driver)),
                                  target = xtest::ScreenPoint{origin->x + 10, origin->y + 300}] {
               const auto start = std::chrono::steady_clock::now();
               const uint64_t first_frame = platform::FrameCount();
               // On a timeout copied stays false, but the thread still goes on to wake the window,
               // so the run can finish and report it.
               while (std::chrono::steady_clock::now() - start < std::chrono::seconds(15)) {
                 const std::set<std::string> ids = EntriesWithModels(recovery);
                 if (!ids.empty() && HasFile(recovery, *ids.begin() + ".json")) {
                   record->copied = true;
                   break;
                 }
                 std::this_thread::sleep_for(std::chrono::milliseconds(50));
               }
               record->seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
               // Taken before the pointer moves, so frames caused by the wake-up are not counted.
               record->frames = platform::FrameCount() - first_frame;
               // Set before the pointer moves: the frame that the move brings about then finds the
               // condition true. In the other order it could miss it and rest again.
               record->woken = true;
               driver->MovePointer(target);
               driver->Sync();
             });
           }),
           WaitFor([&] { return record->woken.load(); }, "the end of the rest"), Do([this] {
             SetResting(false);
             EXPECT_TRUE(Impl().session.HasUnsavedChanges());
           })});
  // Not joinable if an assertion failed before the thread was started. A started one must be
  // joined, as destroying a joinable std::thread terminates the program and the thread uses locals
  // of this test.
  if (waker.joinable()) waker.join();
  unsetenv("QUARVEL_RECOVERY_SECONDS");
  EXPECT_TRUE(record->copied) << "no copy after " << record->seconds << " s at rest";
  // With an interval of 2 s, a copy seen after 3 s passes, while the full 15 s watch fails.
  // Drawing at 60 frames a second would pass the limit of 30 frames within half a second.
  EXPECT_LT(record->seconds, 10.0);
  // Woken for the copy, not drawing all along.
  EXPECT_LT(record->frames, 30u);
}

// Under automation with a recovery interval far longer than the run, only the shutdown can write the copy.
TEST_F(AppWindowTest, WorkOfARunEndedBySignalIsOfferedAtTheNextStart) {
  const fs::path recovery = folder_ / "data" / "recovery";
  {
    // The interval is about 63 years, so the timer cannot be what writes the copy.
    AutomationRun session(folder_, {"QUARVEL_RECOVERY_SECONDS=2000000000"});
    const nlohmann::json drawn = session.Call(
        1, "run_script",
        {{"source",
          "quarvel.activeModel.operation('Face', () => quarvel.activeModel.entities.addFace([[0, 0, 0], [2, 0, 0], "
          "[2, 2, 0], [0, 2, 0]]));"}});
    ASSERT_FALSE(IsError(drawn)) << AnswerText(drawn);
    // Without this check, a copy made earlier could be mistaken for one written at shutdown.
    ASSERT_TRUE(EntriesWithModels(recovery).empty()) << "a copy was written before the signal";
    // The usual shell convention for an end by signal: SIGTERM is 15, so 143 is expected.
    EXPECT_EQ(session.EndWith(SIGTERM), 128 + SIGTERM) << session.Run().Errors();
  }
  const std::set<std::string> ids = EntriesWithModels(recovery);
  // Guards the dereference below as well as the count.
  ASSERT_EQ(ids.size(), 1u);
  const std::string id = *ids.begin();
  EXPECT_TRUE(HasFile(recovery, id + ".json"));
  // Unlike a killed run, one ended by this signal gets to remove its lock file.
  EXPECT_FALSE(HasFile(recovery, id + ".lock"));

  // The offer and the dialog are awaited before the action is sent, so the id is already known to
  // the recovery when it is resolved.
  Run({}, {WaitFor([this] { return Impl().recovery.HasRecoverable(); }, "the recovery offer"),
           WaitFor([this] { return Impl().gui.IsModalActive(); }, "the recovery dialog"),
           Do([&] { ApplyAction(Impl().context, application::ResolveRecoveryAction{.id = id}); }),
           WaitFor(
               [this] {
                 return !Impl().session.IsBusy() && Impl().session.GetModel().GetRootEntities().GetFaces().size() == 1;
               },
               "the restored face")});
}

}  // namespace
}  // namespace app::window_test
