// Finding plugins, preparing and starting them, running their commands, and restarting one stopped at its limit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <limits>
#include <string>

#include "HostFixture.h"
#include "model/Edge.h"
#include "model/Entities.h"
#include "model/Model.h"
#include "plugins/host/BuiltinPlugins.h"
#include "plugins/host/PackageFiles.h"

namespace plugins::testing {
namespace {

// The smallest plugin that starts and can be seen to work: its one command answers "hello".
constexpr std::string_view kGreeter = R"(
export function activate(context) {
  context.registerCommand({ id: "greet", title: "Greet", run: () => context.showMessage("hello") });
}
)";

using DiscoveryTest = HostFixture;

TEST_F(DiscoveryTest, ScansDirectSubfoldersWithAManifestInPathOrder) {
  // Written in the opposite order to the one expected, so that the order of creation can't pass
  // for sorting.
  WritePlugin("b-tool", kGreeter);
  WritePlugin("a-tool", kGreeter);
  // A hidden folder is passed over even with a manifest in it, which keeps the installer's
  // dot-named staging folders from being loaded as plugins. The entries below fail for other
  // reasons: a file instead of a folder, a manifest one level too deep, and no manifest.
  Put(plugins_folder() / ".staging" / "plugin.json", "{}");
  Put(plugins_folder() / "loose-file.json", "{}");
  Put(plugins_folder() / "nested" / "inner" / "plugin.json", "{}");
  fs::create_directories(plugins_folder() / "empty");

  const std::vector<PluginCandidate> candidates = ScanPluginFolder(plugins_folder());
  ASSERT_EQ(candidates.size(), 2u);
  EXPECT_EQ(candidates[0].folder.filename(), "a-tool");
  EXPECT_EQ(candidates[1].folder.filename(), "b-tool");
  // A scan reads the manifest but not the plugin's files; built-in candidates, in contrast, bring
  // theirs along.
  EXPECT_FALSE(candidates[0].files.has_value());
  EXPECT_NE(candidates[0].manifest_text.find("\"a-tool\""), std::string::npos);
  EXPECT_TRUE(ScanPluginFolder(root_ / "missing").empty());
}

// plugin.json is read under the installer's cap on the same file: a sparse one of 800 MB is never read into memory,
// and the plugin's status says why.
TEST_F(DiscoveryTest, ReadsManifestsWithinTheInstallersCap) {
  const fs::path folder = WritePlugin("huge", kGreeter);
  // Growing a file with truncate leaves a hole, so the 800 << 20 = 838,860,800 bytes take next to
  // no disk space.
  ASSERT_EQ(::truncate((folder / "plugin.json").c_str(), off_t{800} << 20), 0);
  const std::vector<PluginCandidate> candidates = ScanPluginFolder(plugins_folder());
  // The folder is still listed, with empty text and the reason beside it, so that loading can turn
  // that reason into the plugin's status.
  ASSERT_EQ(candidates.size(), 1u);
  EXPECT_EQ(candidates[0].manifest_text, "");
  const std::string too_large = "A plugin's files can't be larger than 256 MB together";
  EXPECT_EQ(candidates[0].manifest_failure, too_large);
  LoadFolder();
  EXPECT_EQ(StatusOf("huge").error, too_large);
}

TEST_F(DiscoveryTest, BuiltInCandidatesFollowTheTable) {
  const std::vector<PluginCandidate> candidates = BuiltInPluginCandidates();
  ASSERT_EQ(candidates.size(), BuiltinPlugins().size());
  for (size_t i = 0; i < candidates.size(); ++i) {
    // The folder of a built-in plugin is a relative path made up from its id; the files come with
    // the candidate.
    EXPECT_EQ(candidates[i].folder, fs::path("quarvel-plugins") / std::string(BuiltinPlugins()[i].id));
    ASSERT_TRUE(candidates[i].files.has_value());
  }
}

TEST_F(DiscoveryTest, FingerprintCountsAtMostTheFirstFilesOfTheWalk) {
  const fs::path folder = root_ / "many";
  Put(folder / "a.txt", "abc");
  Put(folder / "sub" / "b.txt", "de");
  PluginFingerprint small = FingerprintFolder(folder);
  EXPECT_EQ(small.file_count, 2u);
  // Subfolders count too: 3 bytes in a.txt and 2 in sub/b.txt make 5.
  EXPECT_EQ(small.total_bytes, 5u);
  // The lowest int64_t would mean that no write time was taken from the files.
  EXPECT_GT(small.newest_write, std::numeric_limits<int64_t>::min());

  for (int i = 0; i < 4100; ++i) Put(folder / "bulk" / std::to_string(i), "x");
  // The folder now holds 4100 + 2 = 4102 files and the count stops at 4096, which bounds the work
  // on a huge folder.
  EXPECT_EQ(FingerprintFolder(folder).file_count, 4096u);
  // A missing folder gives the default fingerprint and no error.
  EXPECT_EQ(FingerprintFolder(root_ / "missing"), PluginFingerprint{});
}

using HostStartTest = HostFixture;

TEST_F(HostStartTest, LoadsRunsACommandAndReportsItsMessage) {
  WritePlugin("greeter", kGreeter);
  LoadFolder();
  const PluginStatus status = StatusOf("greeter");
  // The dereference is safe on success, since the streamed part is evaluated when the expectation
  // fails, and then there is an error to print.
  EXPECT_FALSE(status.error) << *status.error;
  EXPECT_EQ(status.generation, 1u);
  ASSERT_EQ(status.commands.size(), 1u);
  EXPECT_EQ(status.commands[0].title, "Greet");
  EXPECT_EQ(Run("greeter", "greet"), "");
  EXPECT_EQ(host_->TakeMessages(), std::vector<std::string>{"hello"});
  // Taking the messages empties the queue.
  EXPECT_FALSE(host_->HasMessages());
}

TEST_F(HostStartTest, PreparationFailuresAreTheRecordsError) {
  // An empty source removes index.js, and an empty error asks just for some error, whatever its
  // text, as for the manifest that isn't JSON.
  struct Case {
    std::string folder;
    std::string manifest;  // empty: the fixture's
    std::string source;
    std::string error;  // the first line
  };
  const Case cases[] = {
      {"broken", "not json", "", ""},
      {"no-entry", "", "", "Could not read the entry module '"},
      {"no-activate", "", "export const x = 1;", "The plugin's entry module must export a function named activate"},
      {"throws", "", "export function activate() { throw new Error('nope'); }", "Error: nope"},
      {"newer", R"({"id": "newer", "name": "Newer", "version": "1", "apiVersion": 2})", kGreeter.data(),
       "This plugin needs a newer Quarvel."},
      {"waits", "", "export async function activate() { await new Promise(() => {}); }",
       "Plugin code did not finish: it waits for a promise that doesn't settle during this run;"},
  };
  // The broken plugins are all written before one shared load, so this also shows that a failing
  // plugin doesn't keep the next ones from getting their own status.
  for (const Case& item : cases) {
    const fs::path folder = WritePlugin(item.folder, item.source);
    if (!item.manifest.empty()) Put(folder / "plugin.json", item.manifest);
    if (item.source.empty()) fs::remove(folder / "index.js");
  }
  LoadFolder();
  for (const Case& item : cases) {
    // Even the plugin with the unreadable manifest is found under its folder's name, so its error
    // has a place to be shown.
    const PluginStatus status = StatusOf(item.folder);
    ASSERT_TRUE(status.error.has_value()) << item.folder;
    if (!item.error.empty()) {
      EXPECT_TRUE(status.error->starts_with(item.error)) << item.folder << ": " << *status.error;
    }
    // A plugin that failed to load refuses its commands with this one text, whatever the reason
    // was; the reason itself stays in the status.
    EXPECT_EQ(Run(item.folder, "greet"), "The plugin '" + status.manifest.name + "' did not load") << item.folder;
  }
}

TEST_F(HostStartTest, ASecondPluginWithTheSameIdFailsAndTheFirstRuns) {
  WritePlugin("first", kGreeter);
  // The fixture writes a manifest for "second", which the next line replaces with one that claims
  // the id "first". Candidates come in path order, so the folder "first" gets the id.
  const fs::path second = WritePlugin("second", kGreeter);
  Put(second / "plugin.json", R"({"id": "first", "name": "Copy", "version": "1", "apiVersion": 1})");
  LoadFolder();
  // Both records carry the same id, so they are told apart by position and not looked up by id.
  const std::vector<PluginStatus> statuses = host_->Statuses();
  ASSERT_EQ(statuses.size(), 2u);
  EXPECT_FALSE(statuses[0].error);
  EXPECT_EQ(statuses[1].error, "Another plugin already uses the id 'first'");
  EXPECT_EQ(Run("first", "greet"), "");
}

TEST_F(HostStartTest, CommandRefusalsNameThePlugin) {
  WritePlugin("greeter", kGreeter);
  LoadFolder();
  // An unknown id is quoted as it was given; once the plugin is known, the refusals use its
  // display name from the manifest.
  EXPECT_EQ(Run("nobody", "greet"), "No plugin 'nobody' is installed");
  EXPECT_EQ(Run("greeter", "wave"), "The plugin 'Plugin greeter' has no command 'wave'");
  // Turning a plugin off keeps its record, so the refusal differs from the one for a plugin that
  // isn't installed.
  ASSERT_TRUE(host_->SetEnabled(document_, "greeter", false, Options()));
  EXPECT_EQ(Run("greeter", "greet"), "The plugin 'Plugin greeter' is turned off");
}

TEST_F(HostStartTest, InstallRecordsPinTheFilesAndServeTheVerifiedCopy) {
  const fs::path recorded = WritePlugin("recorded", R"(
import { word } from "./word.js";
export function activate(context) {
  context.registerCommand({ id: "say", title: "Say", run: () => context.showMessage(word) });
}
)");
  Put(recorded / "word.js", "export const word = 'verified';");
  const fs::path changed = WritePlugin("changed", kGreeter);
  // The same calculation the installer's record is checked against. The folder must exist, as the
  // listing is dereferenced unchecked.
  const auto digest_of = [](const fs::path& folder) { return ComputePackageDigest(*ListPackageFiles(folder)); };
  // The record has to be written after the last file: word.js added later would make this folder
  // count as changed too.
  Put(recorded / ".quarvel-install", digest_of(recorded));
  Put(changed / ".quarvel-install", digest_of(changed));
  // An added file breaks the match even when it is empty and no module imports it.
  Put(changed / "extra.js", "");

  host_->Load(document_, ScanPluginFolder(plugins_folder()), Options());
  // The copy in memory was taken at start; the disk may change afterwards.
  Put(recorded / "word.js", "export const word = 'tampered';");
  EXPECT_EQ(StatusOf("changed").error, "Its files changed since it was installed; install it again");
  EXPECT_TRUE(StatusOf("recorded").install_recorded);
  EXPECT_EQ(Run("recorded", "say"), "");
  EXPECT_EQ(host_->TakeMessages(), std::vector<std::string>{"verified"});
}

TEST_F(HostStartTest, ALoopingCommandIsStoppedAndThePluginRestarts) {
  WritePlugin("looper", R"(
export function activate(context) {
  context.registerCommand({ id: "loop", title: "Loop", run: () => { for (;;) {} } });
}
)");
  LoadFolder();
  // The origin belongs to the first start of the plugin. It is checked below with the same 7, so
  // the restart alone can make it out of date.
  const PluginOrigin origin = host_->MakeOrigin("looper", 7);
  EXPECT_TRUE(host_->IsCurrent(origin, 7));
  // The limit is in milliseconds: 200 gives the 0.2 s in the message.
  const std::string error = Run("looper", "loop", 200);
  EXPECT_EQ(error,
            "Script stopped: it ran longer than its 0.2 s time limit\nThe plugin was restarted, so its earlier state "
            "is gone");
  EXPECT_EQ(StatusOf("looper").generation, 2u);
  EXPECT_FALSE(host_->IsCurrent(origin, 7));
  // The restart ran activate again, and the command is there once, not twice.
  EXPECT_EQ(StatusOf("looper").commands.size(), 1u);
}

TEST_F(HostStartTest, AnActivateStuckInALongNativeStopsAtTheLoadsLimit) {
  // A million points whose edges run back and forth over one segment: made in a fraction of the limit, they are far
  // more kernel work than the limit allows, so the limit meets the native.
  WritePlugin("stuck", R"(
export function activate(context) {
  const a = [0, 0, 0], b = [1, 0, 0];
  const points = new Array(1000000);
  for (let i = 0; i < points.length; ++i) points[i] = i % 2 ? b : a;
  quarvel.activeModel.operation("Edges", () => quarvel.activeModel.entities.addEdges(points));
}
)");
  WritePlugin("greeter", kGreeter);
  const auto started = std::chrono::steady_clock::now();
  host_->Load(document_, ScanPluginFolder(plugins_folder()), Options(2000));
  // The limit is 2 s; the third second covers loading the other plugin and the time the native
  // takes to notice that it must stop.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
  const std::optional<std::string> error = StatusOf("stuck").error;
  ASSERT_TRUE(error.has_value());
  EXPECT_TRUE(error->starts_with("Script stopped: it ran longer than its 2 s time limit")) << *error;
  // The edges belonged to an operation that was cut off, so none of them may stay in the document.
  EXPECT_TRUE(document_.GetModel().GetRootEntities().GetEdges().empty());
  EXPECT_EQ(Run("greeter", "greet"), "");
}

// Each start runs under the load's limit: two plugins that never leave activate are each stopped at it and keep
// the reason as their status, and the plugin after them starts.
TEST_F(HostStartTest, PluginsLoopingInActivateAreEachStoppedAtTheLoadsLimit) {
  WritePlugin("loop-a", "export function activate() { for (;;) {} }");
  WritePlugin("loop-b", "export function activate() { for (;;) {} }");
  WritePlugin("greeter", kGreeter);
  // The 500 ms apply to each start on its own: both looping plugins report the full 0.5 s, and
  // neither uses up the time of another.
  host_->Load(document_, ScanPluginFolder(plugins_folder()), Options(500));
  for (const char* looping : {"loop-a", "loop-b"}) {
    const std::optional<std::string> error = StatusOf(looping).error;
    ASSERT_TRUE(error.has_value()) << looping;
    EXPECT_TRUE(error->starts_with("Script stopped: it ran longer than its 0.5 s time limit")) << *error;
  }
  EXPECT_EQ(Run("greeter", "greet"), "");
}

TEST_F(HostStartTest, AFailingCommandStillRefreshesCommandStates) {
  // The command changes its state before it throws, so a refresh done after successful runs alone
  // would leave the check mark wrong.
  WritePlugin("stateful", R"(
let on = false;
export function activate(context) {
  context.registerCommand({ id: "flip", title: "Flip", run: () => { on = !on; throw new Error("flipped"); },
                            isChecked: () => on });
}
)");
  LoadFolder();
  // The check state is already worked out at load, before a command has run.
  EXPECT_EQ(StatusOf("stateful").commands[0].checked, false);
  EXPECT_EQ(FirstLine(Run("stateful", "flip")), "Error: flipped");
  EXPECT_EQ(StatusOf("stateful").commands[0].checked, true);
}

TEST_F(HostStartTest, WithoutADataDirectoryNothingIsWritten) {
  // Replaces the fixture's host with one whose paths are all empty, which is how a host is told
  // that it has no place to store data.
  host_ = std::make_unique<PluginHost>(runtime_.get(), fs::path(), fs::path(), fs::path());
  WritePlugin("settler", R"(
export function activate(context) {
  context.settings.set("k", [1, 2]);
  context.registerCommand({ id: "read", title: "Read", run: () => context.showMessage(JSON.stringify(context.settings.get("k"))) });
}
)");
  LoadFolder();
  EXPECT_FALSE(StatusOf("settler").error);
  EXPECT_EQ(Run("settler", "read"), "");
  // The setting made in activate can still be read back, so it lives in memory for as long as the
  // plugin runs.
  EXPECT_EQ(host_->TakeMessages(), std::vector<std::string>{"[1,2]"});
  // These are the fixture's usual places, which the host above was not given.
  EXPECT_FALSE(fs::exists(settings_dir()));
  EXPECT_FALSE(fs::exists(extensions_file()));
}

}  // namespace
}  // namespace plugins::testing
