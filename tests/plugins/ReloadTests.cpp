// Reloading installed plugins whose files changed: what restarts, what it says, and how often folders are compared.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "HostFixture.h"
#include "plugins/host/PackageFiles.h"
#include "plugins/host/PluginManifest.h"

namespace plugins::testing {
namespace {

// The least time between two looks at the plugins' folders, in the unit of now_ns_.
constexpr int64_t kSecondNs = 1'000'000'000;

// A plugin whose command shows `word` and whose deactivate says goodbye with it.
std::string Saying(std::string_view word) {
  // The word is pasted into single-quoted JavaScript, so it must hold no quote or backslash. The
  // context is kept in a module variable because deactivate gets it from nowhere else here, and
  // its goodbye tells a test that the old code was shut down before the new code started.
  return "let shown;\n"
         "export function activate(context) {\n"
         "  shown = context;\n"
         "  context.registerCommand({ id: 'say', title: 'Say', run: () => context.showMessage('" +
         std::string(word) +
         "') });\n"
         "}\n"
         "export function deactivate() { shown.showMessage('bye " +
         std::string(word) + "'); }\n";
}

// Refuses every task, as a document that is loading does.
class UnavailableDocument final : public document::TaskHost {
 public:
  // All four entry points fail alike, so whichever one the host tries first, it learns that the
  // document can't be reached.
  document::TaskResult RunEditTask(const document::Task&) override { return Refuse(); }
  document::TaskResult RunReadTask(const document::Task&) override { return Refuse(); }
  document::TaskResult RunEditTaskKeepTool(const document::Task&) override { return Refuse(); }
  document::TaskResult RunEditTaskDeferCancel(const document::Task&) override { return Refuse(); }

 private:
  // The error code is what tells "not now" from a real failure; the text is just filler.
  static document::TaskResult Refuse() {
    return std::unexpected(document::DocumentError{document::DocumentError::kUnavailable, "loading"});
  }
};

// Each test begins with plugin "p" on disk but not loaded, so it can write more plugins or an
// install record before the host first reads the folder.
class ReloadTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    WritePlugin("p", Saying("one"));
  }

  // Loads with the switch on and checks that "p" runs. The messages from loading are thrown away
  // so that later checks can compare the whole list.
  void Start() {
    host_->SetReloadOnChange(true);
    LoadFolder();
    ASSERT_EQ(StatusOf("p").error, std::nullopt);
    (void)host_->TakeMessages();
  }

  // Writes the file with a write time a whole second later each time, so the change shows whatever the file system's
  // time resolution.
  void Edit(std::string_view id, std::string_view file, std::string_view text) {
    const fs::path path = plugins_folder() / std::string(id) / std::string(file);
    Put(path, text);
    // The time is set after the write, because writing would stamp the file with the present time
    // again. Successive edits in a test get start + 1 s, + 2 s and so on, so no two share a time.
    edited_ += std::chrono::seconds(1);
    fs::last_write_time(path, edited_);
  }

  // One reload call a second after the last.
  bool ReloadLater(document::TaskHost& tasks) {
    // The clock moves by hand, so a test waits no real time and the look is exactly due.
    now_ns_ += kSecondNs;
    return host_->ReloadChangedPlugins(tasks, Options());
  }
  bool ReloadLater() { return ReloadLater(document_); }

  // Returns the shown word, or the error if the command could not run. It also empties the message
  // queue, so reload messages must be checked before it is called.
  std::string Said() {
    const std::string error = Run("p", "say");
    const std::vector<std::string> messages = host_->TakeMessages();
    return error.empty() && !messages.empty() ? messages.back() : error;
  }

  fs::file_time_type edited_ = fs::file_time_type::clock::now();
};

TEST_F(ReloadTest, AnEditedPluginRestartsWithItsNewCodeAtMostOnceASecond) {
  Start();
  const uint64_t generation = StatusOf("p").generation;
  // This look finds nothing but still starts the one second wait that the next lines measure.
  EXPECT_FALSE(ReloadLater()) << "nothing changed";

  Edit("p", "index.js", Saying("two"));
  now_ns_ += kSecondNs / 2;
  // The edit is already on disk, so false here comes from the wait alone. A call that is turned
  // away must not start the wait anew, or the one half a second later would be turned away too.
  EXPECT_FALSE(host_->ReloadChangedPlugins(document_, Options())) << "half a second after the last look";
  EXPECT_EQ(StatusOf("p").generation, generation);
  now_ns_ += kSecondNs / 2;
  EXPECT_TRUE(host_->ReloadChangedPlugins(document_, Options()));
  // The order shows that the old code's deactivate runs before the reload is announced.
  EXPECT_EQ(host_->TakeMessages(), (std::vector<std::string>{"bye one", "Reloaded Plugin p"}));
  EXPECT_EQ(StatusOf("p").generation, generation + 1);
  EXPECT_EQ(Said(), "two");

  Edit("p", "index.js", Saying("three"));
  // The clock hasn't moved since the last reload, so the new edit is not noticed yet. It is not
  // lost either: the next look, a second later, finds it.
  EXPECT_FALSE(host_->ReloadChangedPlugins(document_, Options())) << "a second has not passed";
  EXPECT_TRUE(ReloadLater());
  EXPECT_EQ(host_->TakeMessages(), (std::vector<std::string>{"bye two", "Reloaded Plugin p"}));
  EXPECT_EQ(Said(), "three");
}

// Two reasons to leave a changed plugin alone are told apart: the switch, which holds for all, and
// a plugin that the user disabled.
TEST_F(ReloadTest, NothingReloadsWhileTheSwitchIsOffOrForADisabledPlugin) {
  WritePlugin("off", Saying("off"));
  LoadFolder();
  ASSERT_TRUE(host_->SetEnabled(document_, "off", false, Options()));
  (void)host_->TakeMessages();
  Edit("p", "index.js", Saying("two"));
  Edit("off", "index.js", Saying("on"));
  EXPECT_FALSE(ReloadLater()) << "switched off";
  EXPECT_EQ(Said(), "one");

  host_->SetReloadOnChange(true);
  // The edit was made while the switch was off and is still found, so changes are judged against
  // what was loaded and not against the moment of switching on.
  EXPECT_TRUE(ReloadLater());
  EXPECT_EQ(host_->TakeMessages(), (std::vector<std::string>{"bye one", "Reloaded Plugin p"}));
  EXPECT_FALSE(StatusOf("off").enabled);
  // Generation 1 is its first start, so it was neither restarted nor enabled by its edit.
  EXPECT_EQ(StatusOf("off").generation, 1u) << "the disabled plugin was left alone";
}

// Each case breaks the plugin in one way and then mends it, so the next case starts from a running
// plugin again.
TEST_F(ReloadTest, AFailedReloadSaysWhyIsNotRetriedUntilTheNextEditAndAFixRestartsIt) {
  // Kept so that each round can put back the manifest that two of the cases overwrite.
  const std::string manifest = Get(plugins_folder() / "p" / "plugin.json");
  struct Case {
    std::string what;
    std::string file;
    std::string text;
    std::string reason;  // what follows "Plugin p did not reload: ", up to its first line's end
  };
  const std::vector<Case> cases = {
      {"activate throws", "index.js", "export function activate() { throw new Error('broken'); }", "Error: broken"},
      {"plugin.json is damaged", "plugin.json", "{", ParsePluginManifest("{").error()},
      {"the entry module went", "plugin.json",
       R"({"id": "p", "name": "Plugin p", "version": "1.0.0", "apiVersion": 1, "entry": "gone.js"})",
       "Could not read the entry module '" + (plugins_folder() / "p" / "gone.js").string() + "'"},
  };
  Start();
  for (const Case& each : cases) {
    SCOPED_TRACE(each.what);
    Edit("p", each.file, each.text);
    // True even though the reload failed: the plugin was stopped, so something did change.
    EXPECT_TRUE(ReloadLater());
    const std::vector<std::string> messages = host_->TakeMessages();
    ASSERT_FALSE(messages.empty());
    // The running code may say goodbye first, so the failure is the last message. A thrown error
    // is followed by its stack, hence the comparison of the first line.
    EXPECT_EQ(FirstLine(messages.back()), "Plugin p did not reload: " + each.reason);
    EXPECT_TRUE(StatusOf("p").error.has_value());
    EXPECT_FALSE(ReloadLater()) << "not tried again before the folder changes";

    // Both files are written back, whichever one the case broke. The two edits lead to a single
    // reload.
    Edit("p", "plugin.json", manifest);
    Edit("p", "index.js", Saying("fixed"));
    EXPECT_TRUE(ReloadLater());
    // There is no goodbye here, because after the failed reload no code was left running to say
    // one.
    EXPECT_EQ(host_->TakeMessages(), (std::vector<std::string>{"Reloaded Plugin p"}));
    EXPECT_EQ(Said(), "fixed");
  }
}

// A plugin with an install record is held to the digest in it, so edits that would restart a
// plugin without a record make this one stop instead.
TEST_F(ReloadTest, AnInstalledPluginWhoseFilesChangedDoesNotReload) {
  // The record is written before loading and matches the files as they are, so the plugin starts
  // normally and the later edit is the one thing that breaks the match.
  Put(plugins_folder() / "p" / ".quarvel-install", ComputePackageDigest(*ListPackageFiles(plugins_folder() / "p")));
  Start();
  ASSERT_TRUE(StatusOf("p").install_recorded);
  Edit("p", "index.js", Saying("two"));
  EXPECT_TRUE(ReloadLater());
  EXPECT_EQ(host_->TakeMessages(),
            (std::vector<std::string>{"bye one",
                                      "Plugin p did not reload: Its files changed since it was installed; install it "
                                      "again"}));
  // The old code is not kept as a fallback: after the refusal the command has nothing to run.
  EXPECT_EQ(Run("p", "say"), "The plugin 'Plugin p' did not load");
}

TEST_F(ReloadTest, APluginIsLeftRunningWhileTheDocumentIsOutOfReachAndReloadedOnceItIsBack) {
  Start();
  const uint64_t generation = StatusOf("p").generation;
  Edit("p", "index.js", Saying("two"));
  UnavailableDocument loading;
  // The host must find out that the document is out of reach before it stops the plugin. If it
  // stopped it first, "bye one" would be among the messages and the plugin would be gone.
  EXPECT_FALSE(ReloadLater(loading));
  EXPECT_TRUE(host_->TakeMessages().empty());
  EXPECT_EQ(StatusOf("p").generation, generation);
  EXPECT_EQ(Said(), "one");

  // The look that was refused did not mark the change as seen, so the same edit is picked up a
  // second later.
  EXPECT_TRUE(ReloadLater());
  EXPECT_EQ(host_->TakeMessages(), (std::vector<std::string>{"bye one", "Reloaded Plugin p"}));
  EXPECT_EQ(Said(), "two");
}

}  // namespace
}  // namespace plugins::testing
