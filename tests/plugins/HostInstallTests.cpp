// Installing a package through the host while plugins run: the folder it goes to, the state it records, the earlier
// version's stop, and what a failed install leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "HostFixture.h"
#include "plugins/extensions/ExtensionsState.h"
#include "plugins/host/InstallFaults.h"
#include "plugins/host/PluginInstall.h"

namespace plugins::testing {
namespace {

// A plugin whose command says which version runs, and whose deactivate says it ran.
std::string Source(std::string_view version, std::string_view extra = "") {
  // The raw string is cut open twice to paste in text: the first piece ends inside the JavaScript
  // string, so version "1.0.0" gives context.showMessage("version 1.0.0"). The extra text is
  // pasted as statements after both commands are registered, so an extra that throws makes
  // activate itself fail. The lib command imports ./lib/util.js when it runs, not when the plugin
  // starts, which lets a test change the file on disk in between.
  return R"(
let saved;
export function activate(context) {
  saved = context;
  context.registerCommand({ id: "which", title: "Which", run: () => context.showMessage("version )" +
         std::string(version) + R"(") });
  context.registerCommand({ id: "lib", title: "Lib", run: async () =>
    context.showMessage((await import("./lib/util.js")).text) });
  )" + std::string(extra) +
         R"(
}
export function deactivate() {
  if (globalThis.failToLeave) throw new Error("refused to leave");
  saved.showMessage("deactivated");
}
)";
}

// Permissions are pasted in as raw JSON and the result of CheckPackageFiles is dereferenced
// unchecked, so the arguments must make a valid manifest. The name stays "Demo" whatever the id,
// which is why the error texts below say Demo.
PluginPackage Package(std::string_view version, std::string_view permissions = "{}", std::string_view extra = "",
                      std::string_view id = "demo") {
  std::vector<PackageFile> files = {
      {"plugin.json", R"({"id": ")" + std::string(id) + R"(", "name": "Demo", "version": ")" + std::string(version) +
                          R"(", "apiVersion": 1, "permissions": )" + std::string(permissions) + "}"},
      {"index.js", Source(version, extra)},
      {"lib/util.js", "export const text = 'util " + std::string(version) + "';"}};
  return *CheckPackageFiles(std::move(files));
}

class HostInstallTest : public HostFixture {
 protected:
  // The fault hook is set through a free function and so outlives the test object. A test that
  // stops at a failed ASSERT may leave one set that refers to its own dead locals, so it is
  // cleared before anything else is torn down.
  void TearDown() override {
    SetInstallFaultHook({});
    HostFixture::TearDown();
  }
  scripting::RunResult Install(const PluginPackage& package) {
    return host_->Install(document_, package, plugins_folder(), Options());
  }
  std::vector<std::string> Messages() { return host_->TakeMessages(); }
  // Drops the messages still waiting, runs the command in the plugin "demo" and returns the last
  // message that run produced. A command that fails, or succeeds without a message, gives text
  // starting with "error: ", so a stale message can't pass for an answer.
  std::string Said(std::string_view command) {
    Messages();
    const std::string error = Run("demo", command);
    const std::vector<std::string> said = Messages();
    return error.empty() && !said.empty() ? said.back() : "error: " + error;
  }
  // Computes the digest anew from the files on disk. A folder that can't be listed gives an empty
  // string, which then fails the comparison with a package's digest instead of ending the test in
  // a bad access.
  std::string FolderDigest(std::string_view folder) {
    const auto files = ListPackageFiles(plugins_folder() / std::string(folder));
    return files ? ComputePackageDigest(*files) : "";
  }
  // Reads the extensions file again at each call, so the tests see what was saved rather than what
  // the host holds in memory.
  extensions::ExtensionsState State() {
    std::vector<std::string> warnings;
    return extensions::ReadExtensionsFile(extensions_file(), warnings);
  }
};

TEST_F(HostInstallTest, ANewPluginGoesToTheFirstFreeFolderAndRunsFromItsVerifiedCopyAfterARestart) {
  // Neither folder has a plugin.json, so no plugin lives there, but their names are taken: demo
  // and demo-2 are passed over and the install goes to demo-3, with the strangers' files left
  // alone.
  Put(plugins_folder() / "demo" / "notes.txt", "not a plugin");
  Put(plugins_folder() / "demo-2" / "notes.txt", "not a plugin");
  LoadFolder();
  const PluginPackage package = Package("1.0.0", R"({"files.dialog": true})");
  ASSERT_TRUE(Install(package));
  EXPECT_EQ(FolderDigest("demo-3"), package.digest);
  // The record inside the folder is the bare digest. It doesn't count towards the folder's own
  // digest, or the line above would fail.
  EXPECT_EQ(Get(plugins_folder() / "demo-3" / ".quarvel-install"), package.digest);
  EXPECT_EQ(Said("which"), "version 1.0.0");
  const extensions::ExtensionsState state = State();
  // The state uses two kinds of key: pins and grants go by plugin id, here "demo", while installed
  // entries go by folder name, here "demo-3".
  EXPECT_EQ(extensions::FindPin(state, "demo", "1.0.0"), package.digest);
  EXPECT_EQ(state.installed.at("demo-3"), package.digest);
  EXPECT_TRUE(state.granted.at("demo").files_dialog);

  // A new host over the same folders stands for a restart: what it knows about the plugin has to
  // come from the disk.
  MakeHost();
  LoadFolder();
  const PluginStatus status = StatusOf("demo");
  EXPECT_FALSE(status.error);
  EXPECT_TRUE(status.install_recorded);
  EXPECT_EQ(status.package_digest, package.digest);
  EXPECT_EQ(Said("which"), "version 1.0.0");
}

TEST_F(HostInstallTest, AnUpdateReplacesThePluginInItsOwnFolderAfterOneDeactivate) {
  for (const bool deactivate_fails : {false, true}) {
    fs::remove_all(root_);
    MakeHost();
    // With the extra line, activate sets the flag that makes deactivate throw before it shows its
    // message.
    const PluginPackage first =
        Package("1.0.0", R"({"files.dialog": true})", deactivate_fails ? "globalThis.failToLeave = true;" : "");
    // Installed without the host and under a folder name that differs from the id, so the update
    // has to find the folder by the id in its manifest. This way of installing leaves the
    // extensions file alone, so the grant is written by hand below.
    ASSERT_TRUE(InstallPackageFolder(first, plugins_folder() / "custom"));
    ASSERT_TRUE(
        extensions::WriteExtensionsFile(extensions_file(), {.granted = {{"demo", first.manifest.permissions}}}));
    // Made after the extensions file was written, so this host starts with the grant in place.
    MakeHost();
    LoadFolder();
    // Deactivating is the first thing that happens: nothing in the folder has changed by then.
    std::vector<std::string> said_before_lock;
    // Returning 0 lets every call go ahead; the hook is here to look at the messages at the moment
    // the lock is taken.
    SetInstallFaultHook([&](InstallCall call) {
      if (call == InstallCall::kLock) said_before_lock = host_->TakeMessages();
      return 0;
    });
    // The update asks for no permissions: the earlier grant stays.
    const PluginPackage second = Package("2.0.0");
    ASSERT_TRUE(Install(second));
    SetInstallFaultHook({});
    // A deactivate that throws leaves no message, and the update goes through all the same.
    EXPECT_EQ(said_before_lock,
              deactivate_fails ? std::vector<std::string>{} : std::vector<std::string>{"deactivated"});
    EXPECT_FALSE(fs::exists(plugins_folder() / "demo"));
    EXPECT_EQ(FolderDigest("custom"), second.digest);
    EXPECT_EQ(Said("which"), "version 2.0.0");
    EXPECT_TRUE(State().granted.at("demo").files_dialog);
    // The load was the first start and the update the second, so the earlier version wasn't
    // started again in between.
    EXPECT_EQ(StatusOf("demo").generation, 2u);
  }
}

TEST_F(HostInstallTest, ANewVersionThatDoesNotStartIsReportedWithItsFilesKept) {
  LoadFolder();
  ASSERT_TRUE(Install(Package("1.0.0")));
  const PluginPackage broken = Package("2.0.0", "{}", "throw new Error('no start');");
  const scripting::RunResult installed = Install(broken);
  // A failure from Install doesn't mean the folder is unchanged: activate runs after the files are
  // in place and pinned, so here the error comes with the new version on disk.
  ASSERT_FALSE(installed);
  EXPECT_EQ(FirstLine(installed.error().message), "Error: no start");
  EXPECT_EQ(FirstLine(*StatusOf("demo").error), "Error: no start");
  EXPECT_EQ(FolderDigest("demo"), broken.digest);
  EXPECT_EQ(extensions::FindPin(State(), "demo", "2.0.0"), broken.digest);
}

TEST_F(HostInstallTest, AFailedInstallLeavesTheEarlierVersionRunningAndTheStateAsItWas) {
  const std::string folder = (plugins_folder() / "demo").string();
  // The messages are compared as beginnings, because the name of a staging folder or journal goes
  // on after ".demo-" with a part that differs between installs.
  const struct {
    InstallCall call;
    std::string message;
  } cases[] = {
      {InstallCall::kLock, "Could not install Demo: Could not lock " + plugins_folder().string() + " for installing"},
      {InstallCall::kCreateFile, "Could not install Demo: Could not write " + plugins_folder().string() + "/.demo-"},
      {InstallCall::kSyncJournal, "Could not install Demo: Could not write " + plugins_folder().string() + "/.demo-"},
      {InstallCall::kRenameAside, "Could not install Demo: Could not replace " + folder + ": Input/output error"},
      {InstallCall::kRenameIntoPlace, "Could not install Demo: Could not write " + folder + ": Input/output error"},
  };
  for (const auto& [call, message] : cases) {
    fs::remove_all(root_);
    MakeHost();
    LoadFolder();
    const PluginPackage first = Package("1.0.0", R"({"network": ["a.example.test"]})");
    ASSERT_TRUE(Install(first));
    // Taking the granted permissions away first gives the state a setting that a careless rollback
    // would lose.
    ASSERT_TRUE(host_->SetPermissionsGranted(document_, "demo", false, Options()));
    const extensions::ExtensionsState before = State();
    // A value other than 0 is the errno the call fails with: EIO gives the "Input/output error" in
    // the rename messages.
    SetInstallFaultHook([call](InstallCall made) { return made == call ? EIO : 0; });
    const scripting::RunResult installed = Install(Package("2.0.0", R"({"files.dialog": true})"));
    SetInstallFaultHook({});
    ASSERT_FALSE(installed);
    EXPECT_TRUE(installed.error().message.starts_with(message)) << installed.error().message;
    // Compares the whole state, so neither a pin for 2.0.0 nor its files.dialog permission may
    // stay behind.
    EXPECT_EQ(State(), before) << message;
    EXPECT_EQ(FolderDigest("demo"), first.digest);
    EXPECT_EQ(Said("which"), "version 1.0.0");
    EXPECT_EQ(StatusOf("demo").generation, 2u);
  }
}

TEST_F(HostInstallTest, AnInstallThatFinishesAtTheNextStartKeepsItsRecord) {
  LoadFolder();
  ASSERT_TRUE(Install(Package("1.0.0")));
  // With both renames failing, the new folder can't go into place and the earlier one can't come
  // back, so the new files stay staged for the next start.
  SetInstallFaultHook([](InstallCall made) {
    return made == InstallCall::kRenameIntoPlace || made == InstallCall::kRenameBack ? EIO : 0;
  });
  const PluginPackage second = Package("2.0.0");
  const scripting::RunResult installed = Install(second);
  SetInstallFaultHook({});
  ASSERT_FALSE(installed);
  EXPECT_TRUE(installed.error().message.ends_with("; Quarvel finishes installing it at its next start"));
  // The record of 2.0.0 is kept although Install failed, because those are the files recovery will
  // put there.
  EXPECT_EQ(State().installed.at("demo"), second.digest);
  EXPECT_EQ(extensions::FindPin(State(), "demo", "2.0.0"), second.digest);

  MakeHost();
  // Recovery has to come before the folder is scanned: until then the earlier version is still set
  // aside and there is no demo folder to find.
  EXPECT_EQ(RecoverInterruptedInstalls(plugins_folder()),
            std::vector<std::string>{"Finished installing demo, which was cut off"});
  LoadFolder();
  EXPECT_EQ(Said("which"), "version 2.0.0");
}

TEST_F(HostInstallTest, ABuiltInPluginCannotBeReplacedAndAnUnsavableStateStopsTheInstall) {
  host_->Load(document_, BuiltInPluginCandidates(), Options());
  const scripting::RunResult built_in = Install(Package("9.0.0", "{}", "", "face-area"));
  ASSERT_FALSE(built_in);
  EXPECT_EQ(built_in.error().message, "Face Area is built into Quarvel and can't be replaced");
  EXPECT_FALSE(fs::exists(plugins_folder() / "face-area"));

  // A folder at the extensions file's path keeps the state from being saved as a file.
  fs::create_directories(extensions_file());
  const scripting::RunResult unsaved = Install(Package("1.0.0"));
  ASSERT_FALSE(unsaved);
  EXPECT_TRUE(unsaved.error().message.starts_with("Could not install Demo: its record couldn't be saved: Could not "))
      << unsaved.error().message;
  // The state is saved before the plugin's folder appears, so a failed save leaves no folder
  // without a record.
  EXPECT_FALSE(fs::exists(plugins_folder() / "demo"));
}

// The record inside the folder is checked first: an "installed" entry written ahead of files that never moved (a
// crash while staging) must not lock out the version that is still there.
TEST_F(HostInstallTest, TheFoldersOwnRecordDecidesAndTheStateOnlySpeaksForAFolderWithoutOne) {
  const PluginPackage first = Package("1.0.0");
  const PluginPackage second = Package("2.0.0");
  const std::string changed = "Its files changed since it was installed; install it again";
  // In the first case the folder's record equals the digest of its files, so the plugin loads
  // although the state names the digest of 2.0.0. Without a record the state is asked, and the
  // same entry then refuses the plugin.
  const struct {
    const char* what;
    bool keep_record;
    std::string state_digest;  // empty: no entry
    std::optional<std::string> error;
  } cases[] = {
      {"record matches, state ahead", true, second.digest, std::nullopt},
      {"record matches, no state", true, "", std::nullopt},
      {"no record, state matches", false, first.digest, std::nullopt},
      {"no record, state differs", false, second.digest, changed},
  };
  for (const auto& [what, keep_record, state_digest, error] : cases) {
    fs::remove_all(root_);
    ASSERT_TRUE(InstallPackageFolder(first, plugins_folder() / "demo"));
    if (!keep_record) fs::remove(plugins_folder() / "demo" / ".quarvel-install");
    extensions::ExtensionsState state;
    if (!state_digest.empty()) state.installed["demo"] = state_digest;
    ASSERT_TRUE(extensions::WriteExtensionsFile(extensions_file(), state));
    MakeHost();
    LoadFolder();
    EXPECT_EQ(StatusOf("demo").error, error) << what;
  }
}

TEST_F(HostInstallTest, InstalledModulesComeFromMemoryAndAChangedFileIsRefusedAtTheNextStart) {
  LoadFolder();
  ASSERT_TRUE(Install(Package("1.0.0")));
  Put(plugins_folder() / "demo" / "lib" / "util.js", "export const text = 'edited on disk';");
  // This is the first import of the module, made after the file was edited, and it still gives the
  // installed text.
  EXPECT_EQ(Said("lib"), "util 1.0.0");
  MakeHost();
  LoadFolder();
  EXPECT_EQ(StatusOf("demo").error, "Its files changed since it was installed; install it again");
}

}  // namespace
}  // namespace plugins::testing
