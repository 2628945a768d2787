// The install transaction under failures and crashes: a system call failed as the system would fail it leaves the
// earlier version as it was; a process cut off at any point leaves a folder from which the next recovery runs the
// earlier version or the new one, never neither.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "plugins/host/InstallFaults.h"
#include "plugins/host/PluginInstall.h"

namespace plugins {
namespace {

namespace fs = std::filesystem;

// The version appears in each of the three files, so no file of 1.0.0 equals its counterpart in
// 2.0.0 and a folder with a mix of both matches neither digest. The path lib/deep makes the
// installer create nested folders.
PluginPackage MakePackage(std::string_view version, std::string_view id = "demo") {
  std::vector<PackageFile> files = {
      {"plugin.json", R"({"id": ")" + std::string(id) + R"(", "name": "Demo", "version": ")" + std::string(version) +
                          R"(", "apiVersion": 1})"},
      {"index.js", "export function activate() {} // " + std::string(version)},
      {"lib/deep/util.js", "export const version = '" + std::string(version) + "';"}};
  return *CheckPackageFiles(std::move(files));
}

// Drives the installer's own functions on a real folder, with no plugin host involved, and gives
// each test the same two versions of one plugin.
class InstallTransactionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time in different
    // processes out of each other's folders.
    plugins_ = fs::temp_directory_path() / ("quarvel-install-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids come round again, so a run that was killed may have left a folder of this name.
    fs::remove_all(plugins_);
    fs::create_directories(plugins_);
  }
  void TearDown() override {
    // The hook isn't part of the fixture and would go on failing calls in the next test.
    SetInstallFaultHook({});
    fs::remove_all(plugins_);
  }

  // The names in the plugins folder, the lock file left out.
  std::set<std::string> Listing() const {
    // Hidden names are included, so a staging folder, a set-aside folder or a journal left behind
    // shows up in the comparison. The lock file stays after an install and is no leftover.
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(plugins_)) {
      if (entry.path().filename() != kInstallLockName) names.insert(entry.path().filename().string());
    }
    return names;
  }
  // The digest of the files in the folder, with its install record; empty when it can't be listed.
  std::string Installed(std::string_view folder = "demo") const {
    const auto files = ListPackageFiles(plugins_ / std::string(folder));
    if (!files) return {};
    std::ifstream record(plugins_ / std::string(folder) / kInstallRecordName, std::ios::binary);
    const std::string recorded(std::istreambuf_iterator<char>(record), {});
    const std::string digest = ComputePackageDigest(*files);
    // The digest comes back bare when the record agrees with the files. Otherwise the text names
    // both and so equals neither version's digest; a missing record reads as empty.
    return recorded == digest ? digest : "record " + recorded + " for " + digest;
  }
  static void Put(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file before the caller goes on.
    std::ofstream(path, std::ios::binary) << bytes;
  }

  fs::path plugins_;
  const PluginPackage old_ = MakePackage("1.0.0");
  const PluginPackage new_ = MakePackage("2.0.0");
};

TEST_F(InstallTransactionTest, InstallsAndReplacesLeavingOnlyThePluginAndTheLock) {
  ASSERT_TRUE(InstallPackageFolder(old_, plugins_ / "demo"));
  EXPECT_EQ(Installed(), old_.digest);
  // A file that neither package contains. Replacing swaps the whole folder; copying over it would
  // leave this file behind and the digest would not match.
  Put(plugins_ / "demo" / "stale.js", "from the earlier version");
  ASSERT_TRUE(InstallPackageFolder(new_, plugins_ / "demo"));
  EXPECT_EQ(Installed(), new_.digest);
  EXPECT_EQ(Listing(), (std::set<std::string>{"demo"}));
  EXPECT_TRUE(fs::is_regular_file(plugins_ / kInstallLockName));
  EXPECT_EQ(old_.digest.size(), 64u);
}

TEST_F(InstallTransactionTest, AFailedSystemCallLeavesTheEarlierVersion) {
  const std::string folder = (plugins_ / "demo").string();
  const std::string staged = (plugins_ / ".demo-").string();
  // The hook fails the first call of its kind, so the expected endings also fix the order of the
  // work: index.js is the first file staged and lib/deep the first folder flushed. The part of the
  // name between start and end differs between installs, and an empty ending matches any message.
  const struct {
    InstallCall call;
    std::string starts;
    std::string ends;
  } cases[] = {
      {InstallCall::kLock, "Could not lock " + plugins_.string() + " for installing", ""},
      {InstallCall::kMakeStaging, "Could not write to " + plugins_.string(), ""},
      {InstallCall::kCreateFile, "Could not write " + staged, ".installing/index.js"},
      {InstallCall::kWriteFile, "Could not write " + staged, ".installing/index.js"},
      {InstallCall::kSyncFile, "Could not write " + staged, ".installing/index.js"},
      {InstallCall::kSyncStaging, "Could not write " + staged, ".installing/lib/deep"},
      {InstallCall::kCreateJournal, "Could not write " + staged, ".journal"},
      {InstallCall::kWriteJournal, "Could not write " + staged, ".journal"},
      {InstallCall::kSyncJournal, "Could not write " + staged, ".journal"},
      {InstallCall::kRenameAside, "Could not replace " + folder + ": No space left on device", ""},
      {InstallCall::kRenameIntoPlace, "Could not write " + folder + ": No space left on device", ""},
  };
  for (const auto& [call, starts, ends] : cases) {
    // The plugins folder itself is gone at this point, so the install on the next line also has to
    // create it.
    fs::remove_all(plugins_);
    ASSERT_TRUE(InstallPackageFolder(old_, plugins_ / "demo"));
    // ENOSPC becomes the "No space left on device" in the rename messages; 0 lets a call go ahead.
    SetInstallFaultHook([call](InstallCall made) { return made == call ? ENOSPC : 0; });
    const auto installed = InstallPackageFolder(new_, plugins_ / "demo");
    SetInstallFaultHook({});
    ASSERT_FALSE(installed) << static_cast<int>(call);
    EXPECT_TRUE(installed.error().message.starts_with(starts)) << installed.error().message;
    EXPECT_TRUE(installed.error().message.ends_with(ends)) << installed.error().message;
    // The earlier version is in its place again, so there is nothing left to finish.
    EXPECT_FALSE(installed.error().finishes_at_next_start);
    EXPECT_EQ(Installed(), old_.digest) << static_cast<int>(call);
    EXPECT_EQ(Listing(), (std::set<std::string>{"demo"})) << static_cast<int>(call);
    // A journal left behind here would make the next start install a version that the user was
    // told had failed.
    EXPECT_TRUE(RecoverInterruptedInstalls(plugins_).empty());
  }
}

TEST_F(InstallTransactionTest, AFlushFailingAfterTheSwapStillInstalls) {
  ASSERT_TRUE(InstallPackageFolder(old_, plugins_ / "demo"));
  // By this call the new folder is already in place, so an error would wrongly say that the
  // earlier version is still there. The swap counts as done and the set-aside folder is cleared
  // away as usual.
  SetInstallFaultHook([](InstallCall made) { return made == InstallCall::kSyncAfterSwap ? EIO : 0; });
  ASSERT_TRUE(InstallPackageFolder(new_, plugins_ / "demo"));
  EXPECT_EQ(Installed(), new_.digest);
  EXPECT_EQ(Listing(), (std::set<std::string>{"demo"}));
}

TEST_F(InstallTransactionTest, ASwapThatCannotPutTheEarlierVersionBackFinishesAtTheNextLoad) {
  // The second round installs into an empty folder, where there is no earlier version to put back.
  for (const bool earlier : {true, false}) {
    fs::remove_all(plugins_);
    fs::create_directories(plugins_);
    if (earlier) {
      ASSERT_TRUE(InstallPackageFolder(old_, plugins_ / "demo"));
    }
    // The first fault stops the new folder from going in and the second stops the way back, which
    // leaves finishing later as the one way out.
    SetInstallFaultHook([](InstallCall made) {
      return made == InstallCall::kRenameIntoPlace || made == InstallCall::kRenameBack ? EIO : 0;
    });
    const auto installed = InstallPackageFolder(new_, plugins_ / "demo");
    SetInstallFaultHook({});
    ASSERT_FALSE(installed);
    // Without an earlier version the message leaves out the part about putting it back.
    const std::string put_back = earlier ? "; the earlier version couldn't be put back either: Input/output error" : "";
    EXPECT_EQ(installed.error().message, "Could not write " + (plugins_ / "demo").string() + ": Input/output error" +
                                             put_back + "; Quarvel finishes installing it at its next start");
    EXPECT_TRUE(installed.error().finishes_at_next_start);
    // Recovery needs just the journal and the staged folder; the package isn't handed over again.
    EXPECT_EQ(RecoverInterruptedInstalls(plugins_),
              (std::vector<std::string>{"Finished installing demo, which was cut off"}));
    EXPECT_EQ(Installed(), new_.digest);
    EXPECT_EQ(Listing(), (std::set<std::string>{"demo"}));
  }
}

TEST_F(InstallTransactionTest, ACutOffInstallRecoversToOneVersionOrTheOther) {
  const std::string finished = "Finished installing demo, which was cut off";
  // The hook runs before its call, so a cut at kWriteJournal finds the journal created but still
  // empty. The written journal is the turning point: cut off before it, the staged files are
  // thrown away and 1.0.0 stays; from kRenameAside on, recovery brings 2.0.0, even though at that
  // moment the earlier folder hasn't been touched. After the swap there is just the set-aside
  // folder to clear, which is not reported.
  const struct {
    InstallCall cut_at;
    bool new_version;
    std::vector<std::string> messages;
    size_t entries_left;  // beside the plugin folder
  } cases[] = {
      {InstallCall::kCreateFile, false, {}, 0},
      {InstallCall::kSyncStaging, false, {}, 0},
      {InstallCall::kCreateJournal, false, {}, 0},
      // An empty journal is unreadable: reported and left with its staging folder.
      {InstallCall::kWriteJournal, false, {"unreadable"}, 2},
      {InstallCall::kRenameAside, true, {finished}, 0},
      {InstallCall::kRenameIntoPlace, true, {finished}, 0},
      {InstallCall::kSyncAfterSwap, true, {}, 0},
  };
  for (const auto& [cut_at, new_version, messages, entries_left] : cases) {
    fs::remove_all(plugins_);
    ASSERT_TRUE(InstallPackageFolder(old_, plugins_ / "demo"));
    // The child works on the same folder on disk but has its own memory, so the hook it sets
    // doesn't reach the recovery that the parent runs later.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      SetInstallFaultHook([cut_at](InstallCall made) {
        // Leaving through _exit skips destructors and other clean-up, as a crash would. Status 0
        // says the cut was reached; an install that runs to its end gives 1 instead.
        if (made == cut_at) ::_exit(0);
        return 0;
      });
      (void)InstallPackageFolder(new_, plugins_ / "demo");
      ::_exit(1);
    }
    int status = 0;
    // The child must be gone before recovery starts. Its open files close with it, so it can't
    // keep the plugins folder locked.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child was not cut off";
    std::vector<std::string> recovered = RecoverInterruptedInstalls(plugins_);
    // The word stands for a check of the message's beginning, because the journal's full name
    // isn't known in advance.
    if (messages == std::vector<std::string>{"unreadable"}) {
      ASSERT_EQ(recovered.size(), 1u);
      EXPECT_TRUE(
          recovered[0].starts_with("An install journal is unreadable, so its install was left as it is: .demo-"))
          << recovered[0];
    } else {
      EXPECT_EQ(recovered, messages) << static_cast<int>(cut_at);
    }
    EXPECT_EQ(Installed(), new_version ? new_.digest : old_.digest) << static_cast<int>(cut_at);
    // The 1 is the plugin's own folder. The unreadable journal adds 2, itself and its staging
    // folder, which makes 3.
    EXPECT_EQ(Listing().size(), 1 + entries_left) << static_cast<int>(cut_at);
  }
}

TEST_F(InstallTransactionTest, RecoveryKeepsTheNewestJournalOfEachFolder) {
  // A journal with its staging folder, or with the set-aside folder that the swap leaves until its end.
  const auto stage = [&](std::string_view base, std::string_view journal, bool staged = true) {
    // The manifest's content is the name of its staging folder, so reading the installed file
    // later tells which install won.
    if (staged) Put(plugins_ / (std::string(base) + ".installing") / "plugin.json", base);
    if (!staged) Put(plugins_ / (std::string(base) + ".replaced") / "old.js", "");
    Put(plugins_ / (std::string(base) + ".journal"), journal);
  };
  Put(plugins_ / "demo" / "plugin.json", "installed");
  // The highest sequence wins: 9 beats 7 and 3, although it is neither the first nor the last by
  // name.
  stage(".demo-00000001", R"({"directory":"demo","sequence":7})");
  stage(".demo-00000002", R"({"directory":"demo","sequence":9})");
  stage(".demo-00000003", R"({"directory":"demo","sequence":3})");
  // With equal sequences the later name wins, here the one ending in b.
  stage(".other-0000000a", R"({"directory":"other","sequence":5})");
  stage(".other-0000000b", R"({"directory":"other","sequence":5})");
  // The staged folder is gone and the set-aside one is still there, so this swap had already
  // happened. Recovery clears both leftovers without a message and creates no folder named gone.
  stage(".gone-00000001", R"({"directory":"gone","sequence":5})", false);
  // Staging and set-aside folders that no journal speaks for are removed without a message.
  Put(plugins_ / ".stray-00000001.installing" / "a.js", "");
  Put(plugins_ / ".stray-00000002.replaced" / "a.js", "");
  // Recovery must leave other people's files alone: a hidden name without one of the installer's
  // endings, and a .journal name without the leading dot.
  Put(plugins_ / ".hidden-file", "not the installer's");
  Put(plugins_ / "visible.journal", "not the installer's");

  EXPECT_EQ(RecoverInterruptedInstalls(plugins_),
            (std::vector<std::string>{"Finished installing demo, which was cut off",
                                      "Finished installing other, which was cut off"}));
  std::ifstream demo(plugins_ / "demo" / "plugin.json");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(demo), {}), ".demo-00000002");
  std::ifstream other(plugins_ / "other" / "plugin.json");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(other), {}), ".other-0000000b");
  EXPECT_EQ(Listing(), (std::set<std::string>{".hidden-file", "demo", "other", "visible.journal"}));
}

TEST_F(InstallTransactionTest, ARecoveryWhoseSwapFailsKeepsTheJournalForTheNextLoad) {
  SetInstallFaultHook([](InstallCall made) {
    return made == InstallCall::kRenameIntoPlace || made == InstallCall::kRenameBack ? EIO : 0;
  });
  ASSERT_FALSE(InstallPackageFolder(new_, plugins_ / "demo"));
  // Holds the staged folder and the journal, which are the two things a later recovery needs.
  const std::set<std::string> cut_off = Listing();
  // The hook is still set, so the swap fails again inside recovery. That is reported as a message
  // and not treated as the end of the install.
  EXPECT_EQ(RecoverInterruptedInstalls(plugins_),
            std::vector<std::string>{"Could not finish installing demo: Could not write " +
                                     (plugins_ / "demo").string() + ": Input/output error"});
  // A failed attempt must use nothing up, or the next one would have no files to install.
  EXPECT_EQ(Listing(), cut_off);
  SetInstallFaultHook({});
  EXPECT_EQ(RecoverInterruptedInstalls(plugins_),
            std::vector<std::string>{"Finished installing demo, which was cut off"});
  EXPECT_EQ(Installed(), new_.digest);
}

TEST_F(InstallTransactionTest, UnreadableJournalsAreReportedAtEveryLoadAndLeftWithTheirFolders) {
  // The last three parse as JSON but don't name one folder directly inside the plugins folder;
  // following ".." or "a/b" would move files somewhere else.
  const std::vector<std::string> journals = {"{}", "not json", R"({"directory":".."})", R"({"directory":"a/b"})",
                                             R"({"directory":""})"};
  for (size_t i = 0; i < journals.size(); ++i) {
    // The single digit at the end makes the order by name equal the order in the list, which the
    // comparison by index below relies on. It holds for up to ten journals.
    const std::string base = ".bad-0000000" + std::to_string(i);
    Put(plugins_ / (base + ".installing") / "plugin.json", "");
    Put(plugins_ / (base + ".journal"), journals[i]);
  }
  const std::set<std::string> before = Listing();
  // The second round shows that reporting a journal neither removes it nor marks it as seen.
  for (int load = 0; load < 2; ++load) {
    const std::vector<std::string> messages = RecoverInterruptedInstalls(plugins_);
    ASSERT_EQ(messages.size(), journals.size());
    for (size_t i = 0; i < journals.size(); ++i) {
      EXPECT_EQ(messages[i], "An install journal is unreadable, so its install was left as it is: .bad-0000000" +
                                 std::to_string(i) + ".journal");
    }
    EXPECT_EQ(Listing(), before);
  }
}

TEST_F(InstallTransactionTest, RecoveryWithoutAPluginsFolderDoesNothing) {
  EXPECT_TRUE(RecoverInterruptedInstalls(plugins_ / "missing").empty());
  // A path that exists but is a plain file is treated like a missing folder.
  Put(plugins_ / "file", "");
  EXPECT_TRUE(RecoverInterruptedInstalls(plugins_ / "file").empty());
  // Recovery runs at every start and must not create the folder, not even to put a lock file in
  // it.
  EXPECT_FALSE(fs::exists(plugins_ / "missing"));
}

TEST(InstallJournalText, IsValidOnlyWithOneFolderName) {
  // The folder name is strict and the sequence is not: a missing, negative or quoted sequence
  // counts as 0, so such a journal stays usable but loses to one with a higher number. Unknown
  // keys and the order of keys don't matter, while text after the closing brace makes the whole
  // journal invalid.
  const struct {
    std::string_view text;
    std::optional<InstallJournal> journal;
  } cases[] = {
      {R"({"directory":"demo","sequence":12})", InstallJournal{"demo", 12}},
      {R"({"sequence":12,"directory":"demo-2","extra":[1]})", InstallJournal{"demo-2", 12}},
      {R"({"directory":"demo"})", InstallJournal{"demo", 0}},
      {R"({"directory":"demo","sequence":-4})", InstallJournal{"demo", 0}},
      {R"({"directory":"demo","sequence":"12"})", InstallJournal{"demo", 0}},
      {"{}", std::nullopt},
      {"", std::nullopt},
      {"[\"demo\"]", std::nullopt},
      {R"({"directory":7})", std::nullopt},
      {R"({"directory":""})", std::nullopt},
      {R"({"directory":"."})", std::nullopt},
      {R"({"directory":".."})", std::nullopt},
      {R"({"directory":"a/b"})", std::nullopt},
      {R"({"directory":"demo"} trailing)", std::nullopt},
  };
  for (const auto& [text, journal] : cases) EXPECT_EQ(ParseInstallJournal(text), journal) << text;
}

TEST_F(InstallTransactionTest, ASecondProcessWaitsForTheLockThenInstalls) {
  ASSERT_TRUE(InstallPackageFolder(old_, plugins_ / "demo"));
  // Forked before the lock is taken: a child holding the same open lock file would keep it locked.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    char byte = 0;
    // Blocks until the parent sends its byte, which it does once it holds the lock, so the child
    // can't get there first. Exit status 2 means the pipe failed, 1 that the install did and 0
    // that it went through.
    if (::read(ready[0], &byte, 1) != 1) ::_exit(2);
    ::_exit(InstallPackageFolder(new_, plugins_ / "demo") ? 0 : 1);
  }
  std::optional<InstallLock> held = LockPluginsFolder(plugins_);
  ASSERT_TRUE(held);
  ASSERT_EQ(::write(ready[1], "x", 1), 1);
  // However long it is given, the child cannot get past the lock while it is held here.
  ::usleep(300'000);
  int status = 0;
  // With WNOHANG, 0 means that the child is still running; its process id here would mean that it
  // finished in spite of the lock.
  EXPECT_EQ(::waitpid(child, &status, WNOHANG), 0);
  EXPECT_EQ(Installed(), old_.digest);
  // Destroying the lock object releases the lock and lets the child go on, so the wait below can
  // block without hanging.
  held.reset();
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(Installed(), new_.digest);
  ::close(ready[0]);
  ::close(ready[1]);
}

}  // namespace
}  // namespace plugins
