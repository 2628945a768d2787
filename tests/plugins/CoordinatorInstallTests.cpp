// Installing through the coordinator as the extensions window drives it: the package dialog, the prompt, the answer,
// and the interrupted installs that loading finishes.
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "CoordinatorFixture.h"
#include "foundation/zip/WriteArchive.h"
#include "plugins/host/InstallFaults.h"
#include "plugins/host/PluginInstall.h"

namespace plugins::testing {
namespace {

// Helpers that play the user's part in an install. WriteZip makes a package outside the plugins
// folder, Choose requests the dialog and completes it with a path, which brings up the prompt or
// an error, and Answer accepts or declines and runs a frame. PluginsFolderNames then shows what
// was left on disk.
class CoordinatorInstallTest : public CoordinatorTest {
 protected:
  // A zip archive of a plugin "demo" whose command "hello" says which version runs.
  fs::path WriteZip(std::string_view name, std::string_view version, std::string_view id = "demo",
                    std::string_view comment = "") {
    // The id and version are inserted unescaped. The permissions are the same for each package,
    // and the prompt test expects one sentence for each of the two.
    const std::string manifest = R"({"id": ")" + std::string(id) + R"(", "name": "Demo", "version": ")" +
                                 std::string(version) + R"(", "apiVersion": 1, "author": "Ann", "description": "Says)" +
                                 R"( hello", "permissions": {"files.dialog": true, "network": ["a.example.test"]}})";
    // The comment argument lands behind // at the end of the source. It changes the file's bytes,
    // and so the digest, but not what the plugin does. It must stay on one line.
    const std::string source =
        "export function activate(context) { context.registerCommand({ id: \"hello\", "
        "title: \"Hello\", run: () => context.showMessage(\"hello " +
        std::string(version) + "\") }); } // " + std::string(comment);
    // The folder inside the archive is demo/ whatever the id, so a package with the id face-area
    // differs in its manifest, not its layout.
    const std::vector<zip::Entry> entries = {{"demo/plugin.json", {manifest.begin(), manifest.end()}},
                                             {"demo/index.js", {source.begin(), source.end()}}};
    const std::vector<uint8_t> bytes = *zip::WriteArchive(entries);
    const fs::path path = root_ / std::string(name);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  // Runs no frame: the prompt or the error can be read as soon as CompleteDialog returns.
  void Choose(const fs::path& path) {
    coordinator_->Apply(application::RequestPluginInstallAction{});
    coordinator_->CompleteDialog(extensions::PluginDialogKind::kInstall, path);
  }
  void Answer(bool accept) {
    coordinator_->Apply(application::ConfirmPluginInstallAction{accept});
    Frame();
  }
  // Lists files as well as folders, so comparing the whole set also catches leftovers of an
  // install.
  std::set<std::string> PluginsFolderNames() {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(plugins_folder())) names.insert(entry.path().filename().string());
    return names;
  }
};

TEST_F(CoordinatorInstallTest, AChosenZipIsPromptedThenInstalledAndRunsOnTheNextFrame) {
  coordinator_->Apply(application::RequestPluginInstallAction{});
  EXPECT_TRUE(dialogs_.empty()) << "not before the plugins are loaded";
  coordinator_->Load();
  coordinator_->Apply(application::RequestPluginInstallAction{});
  ASSERT_EQ(dialogs_.size(), 1u);
  EXPECT_EQ(dialogs_[0], (extensions::PluginDialogRequest{.kind = extensions::PluginDialogKind::kInstall,
                                                          .title = "Install plugin"}));
  const fs::path zip = WriteZip("demo.zip", "1.0.0");
  coordinator_->CompleteDialog(extensions::PluginDialogKind::kInstall, zip);
  // A copy, so it can still be compared with the installed plugin after the answer has cleared the
  // prompt.
  const std::optional<extensions::InstallPrompt> prompt = Presentation().plugin_install_prompt;
  ASSERT_TRUE(prompt);
  EXPECT_EQ(prompt->name, "Demo");
  EXPECT_EQ(prompt->version, "1.0.0");
  EXPECT_EQ(prompt->author, "Ann");
  EXPECT_EQ(prompt->description, "Says hello");
  EXPECT_EQ(prompt->permissions, (std::vector<std::string>{"Show file dialogs, and read or write the files you choose",
                                                           "Connect to a.example.test"}));
  // The digest is computed again from the archive, and the installed plugin must later report the
  // same one.
  EXPECT_EQ(prompt->digest, ReadPluginPackage(zip)->digest);
  EXPECT_EQ(prompt->catalog_verdict, 0);
  EXPECT_FALSE(prompt->installed_version);
  EXPECT_FALSE(prompt->digest_changed);

  Answer(true);
  const application::PresentationState state = Presentation();
  EXPECT_FALSE(state.plugin_install_prompt);
  const extensions::PluginPresentation* demo = Find(state, "demo");
  ASSERT_NE(demo, nullptr);
  EXPECT_EQ(demo->error, "");
  EXPECT_EQ(demo->digest, prompt->digest);
  RunNextFrame("demo", "hello");
  EXPECT_EQ(Presentation().notification_text, "hello 1.0.0");
}

TEST_F(CoordinatorInstallTest, TheSameVersionWithOtherFilesShowsAsChanged) {
  coordinator_->Load();
  Choose(WriteZip("first.zip", "1.0.0"));
  Answer(true);
  // Only the archive's name differs from first.zip. The files inside are identical, so the digest
  // matches and nothing counts as changed.
  Choose(WriteZip("same.zip", "1.0.0"));
  EXPECT_FALSE(Presentation().plugin_install_prompt->digest_changed);
  Choose(WriteZip("other.zip", "1.0.0", "demo", "other files"));
  const std::optional<extensions::InstallPrompt> prompt = Presentation().plugin_install_prompt;
  ASSERT_TRUE(prompt);
  EXPECT_TRUE(prompt->digest_changed);
  EXPECT_EQ(prompt->installed_version, "1.0.0");
  // These files differ from the installed ones too, but the version went from 1.0.0 to 2.0.0, and
  // the flag is raised just for differing files under the same version.
  Choose(WriteZip("newer.zip", "2.0.0", "demo", "other files"));
  EXPECT_FALSE(Presentation().plugin_install_prompt->digest_changed);
  EXPECT_EQ(Presentation().plugin_install_prompt->version, "2.0.0") << "a second choice replaces the first";
}

TEST_F(CoordinatorInstallTest, DecliningDropsThePackageAndRefusedPackagesChangeNothing) {
  coordinator_->Load();
  // Taken after Load, so names that loading itself might add do not count as changes.
  const std::set<std::string> before = PluginsFolderNames();
  Choose(WriteZip("demo.zip", "1.0.0"));
  Answer(false);
  EXPECT_FALSE(Presentation().plugin_install_prompt);
  // Accepting again after declining must find no package left to install.
  Answer(true);
  EXPECT_EQ(Find(Presentation(), "demo"), nullptr);

  Choose(WriteZip("builtin.zip", "1.0.0", "face-area"));
  EXPECT_EQ(LastError(), "Face Area is built into Quarvel and can't be replaced.");
  EXPECT_FALSE(Presentation().plugin_install_prompt);

  // Nothing is written at this path. The expected message is about the kind of file, not about a
  // missing one.
  Choose(root_ / "notes.txt");
  EXPECT_EQ(LastError(), "Could not install the plugin: Choose a plugin's zip archive or its plugin.json");
  EXPECT_FALSE(Presentation().plugin_install_prompt);
  EXPECT_EQ(PluginsFolderNames(), before);
}

TEST_F(CoordinatorInstallTest, WithoutAPluginsFolderNoPackageIsAskedFor) {
  // An empty path stands for having no plugins folder. This replaces the coordinator that SetUp
  // made.
  MakeCoordinator({});
  coordinator_->Load();
  coordinator_->Apply(application::RequestPluginInstallAction{});
  EXPECT_TRUE(dialogs_.empty());
}

TEST_F(CoordinatorInstallTest, LoadingFinishesAnInstallThatWasCutOff) {
  const PluginPackage package = *ReadPluginPackage(WriteZip("demo.zip", "3.0.0"));
  // A nonzero result makes that call fail with the given errno, and 0 lets it through. Both the
  // rename into place and the rename back fail, so the install can neither complete nor be undone
  // and is left for the next start.
  SetInstallFaultHook([](InstallCall call) {
    return call == InstallCall::kRenameIntoPlace || call == InstallCall::kRenameBack ? EIO : 0;
  });
  const auto installed = InstallPackageFolder(package, plugins_folder() / "demo");
  // Cleared before the assertions, which leave the test early when they fail. A hook still in
  // place would also disturb the renames Load needs.
  SetInstallFaultHook({});
  ASSERT_FALSE(installed);
  ASSERT_TRUE(installed.error().finishes_at_next_start);
  coordinator_->Load();
  Frame();
  ASSERT_NE(Find(Presentation(), "demo"), nullptr);
  EXPECT_EQ(Find(Presentation(), "demo")->version, "3.0.0");
  // The exact set shows that no temporary folder of the interrupted install remains beside the two
  // plugins and the lock file.
  EXPECT_EQ(PluginsFolderNames(), (std::set<std::string>{".quarvel-install.lock", "demo", "helper"}));
}

}  // namespace
}  // namespace plugins::testing
