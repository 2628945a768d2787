// Recovery copies as a user meets them: the program is killed or told to end by a signal with unsaved work, and the
// next start offers it back.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "../ProgramRun.h"
#include "AppWindowFixture.h"
#include "AutomationRun.h"
#include "app/ActionApplication.h"
#include "application/HostAction.h"
#include "model/Entities.h"
#include "model/Model.h"
#include "platform/Window.h"

namespace app::window_test {
namespace {

namespace fs = std::filesystem;

// The ids of the entries in the recovery folder, and whether each has its model file.
std::set<std::string> EntriesWithModels(const fs::path& folder) {
  std::set<std::string> ids;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->path().extension() == ".qrvl") ids.insert(it->path().stem().string());
  }
  return ids;
}

bool HasFile(const fs::path& folder, const std::string& name) {
  return fs::exists(folder / name);
}

TEST_F(AppWindowTest, WorkOfAKilledRunIsOfferedAndRestoredAtTheNextStart) {
  const fs::path recovery = folder_ / "data" / "recovery";
  std::ofstream(folder_ / "edit.js") << "quarvel.activeModel.operation('Face', () => "
                                        "quarvel.activeModel.entities.addFace([[0, 0, 0], [2, 0, 0], [2, 2, 0], "
                                        "[0, 2, 0]]));\n";
  std::string killed_id;
  {
    app_test::ProgramRun run(QUARVEL_PROGRAM, folder_, {"--run-script", "edit.js"},
                             {"QUARVEL_RECOVERY_SECONDS=0", "QUARVEL_WELCOME=off"});
    ASSERT_TRUE(run.Started());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(180);
    while (run.Running() && std::chrono::steady_clock::now() < deadline) {
      const std::set<std::string> ids = EntriesWithModels(recovery);
      if (!ids.empty() && HasFile(recovery, *ids.begin() + ".json")) {
        killed_id = *ids.begin();
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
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
                 return !Impl().session.IsBusy() && Impl().session.GetModel().GetRootEntities().GetFaces().size() == 1;
               },
               "the restored face"),
           WaitFor([&] { return !HasFile(recovery, killed_id + ".qrvl"); }, "the old entry to go"), Frames(3), Do([&] {
             EXPECT_TRUE(Impl().session.HasUnsavedChanges());
             const std::set<std::string> ids = EntriesWithModels(recovery);
             ASSERT_EQ(ids.size(), 1u);
             own_id = *ids.begin();
             SaveScreenshot("recovery_restored");
             platform::Quit();
           })});
  // Quitting with unsaved changes leaves the copy for the next run, without a lock file.
  EXPECT_NE(own_id, killed_id);
  EXPECT_TRUE(HasFile(recovery, own_id + ".qrvl"));
  EXPECT_TRUE(HasFile(recovery, own_id + ".json"));
  EXPECT_FALSE(HasFile(recovery, own_id + ".lock"));
  EXPECT_FALSE(HasFile(recovery, killed_id + ".lock"));
}

// Under automation with a recovery interval far longer than the run, only the shutdown can write the copy.
TEST_F(AppWindowTest, WorkOfARunEndedBySignalIsOfferedAtTheNextStart) {
  const fs::path recovery = folder_ / "data" / "recovery";
  {
    AutomationRun session(folder_, {"QUARVEL_RECOVERY_SECONDS=2000000000"});
    const nlohmann::json drawn = session.Call(
        1, "run_script",
        {{"source",
          "quarvel.activeModel.operation('Face', () => quarvel.activeModel.entities.addFace([[0, 0, 0], [2, 0, 0], "
          "[2, 2, 0], [0, 2, 0]]));"}});
    ASSERT_FALSE(IsError(drawn)) << AnswerText(drawn);
    ASSERT_TRUE(EntriesWithModels(recovery).empty()) << "a copy was written before the signal";
    EXPECT_EQ(session.EndWith(SIGTERM), 128 + SIGTERM) << session.Run().Errors();
  }
  const std::set<std::string> ids = EntriesWithModels(recovery);
  ASSERT_EQ(ids.size(), 1u);
  const std::string id = *ids.begin();
  EXPECT_TRUE(HasFile(recovery, id + ".json"));
  EXPECT_FALSE(HasFile(recovery, id + ".lock"));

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
