// Turning plugins on and off, grants, memory limits, timers, change notifications, the frame budget, and the module
// escapes.
#include <gtest/gtest.h>

#include <string>

#include "HostFixture.h"
#include "plugins/host/PluginFrameBudget.h"

namespace plugins::testing {
namespace {

using HostCallsTest = HostFixture;

// An error from deactivate is returned but doesn't keep the plugin on: it is stopped, its commands
// are gone and the choice is saved all the same.
TEST_F(HostCallsTest, TurningOffRunsDeactivateStopsAndSaves) {
  WritePlugin("leaver", R"(
export function activate(context) { context.registerCommand({ id: "c", title: "C", run() {} }); }
export function deactivate() { throw new Error("refused to leave"); }
)");
  LoadFolder();
  // The plugin is on already, so this succeeds without a change and writes no state file.
  EXPECT_TRUE(host_->SetEnabled(document_, "leaver", true, Options()));
  EXPECT_FALSE(fs::exists(extensions_file()));

  const scripting::RunResult off = host_->SetEnabled(document_, "leaver", false, Options());
  ASSERT_FALSE(off);
  EXPECT_EQ(FirstLine(off.error().message), "Error: refused to leave");
  const PluginStatus status = StatusOf("leaver");
  EXPECT_FALSE(status.enabled);
  EXPECT_TRUE(status.commands.empty());
  EXPECT_NE(Get(extensions_file()).find("\"leaver\""), std::string::npos);

  // A new host over the same files stands for a restart of the program, so what it knows about the
  // plugin comes from disk.
  MakeHost();
  LoadFolder();
  EXPECT_FALSE(StatusOf("leaver").enabled);
  // The generation counts starts within one host. Zero means that loading left the plugin
  // unstarted, and turning it on makes it 1.
  EXPECT_EQ(StatusOf("leaver").generation, 0u);
  ASSERT_TRUE(host_->SetEnabled(document_, "leaver", true, Options()));
  EXPECT_EQ(StatusOf("leaver").generation, 1u);
  EXPECT_EQ(Run("leaver", "c"), "");
}

// Each plugin's engine has its own memory budget: one that runs away is stopped at its own limit, while another
// plugin that holds most of a budget of its own neither counts against it nor loses what it holds.
TEST_F(HostCallsTest, APluginPastItsMemoryLimitIsStoppedAndTheOthersKeepRunning) {
  // The "check" command looks at the length and the last element, so a lost or replaced engine
  // would show as an error.
  WritePlugin("keeper", R"(
let kept = null;
export function activate(context) {
  context.registerCommand({ id: "fill", title: "Fill", run() { kept = new Array(5e6).fill(1.5); } });
  context.registerCommand({ id: "check", title: "Check", run() {
    if (kept === null || kept.length !== 5e6 || kept[4999999] !== 1.5) throw new Error("lost its data");
  } });
}
)");
  // The "hold" command keeps 40 MB alive, then "grow" adds arrays of 1e5 numbers, about 0.8 MB
  // each at 8 bytes a number, until the limit stops it. The "small" command works whether or not
  // the held array survived.
  WritePlugin("hog", R"(
let held = null;
export function activate(context) {
  context.registerCommand({ id: "hold", title: "Hold", run() { held = new Array(5e6).fill(2.5); } });
  context.registerCommand({ id: "grow", title: "Grow", run() {
    const grown = [];
    for (;;) grown.push(new Array(1e5).fill(1.5));
  } });
  context.registerCommand({ id: "small", title: "Small", run() { held = null; } });
}
)");
  // Holds next to nothing, only a flag that a restarted engine would have lost.
  WritePlugin("other", R"(
let ran = false;
export function activate(context) {
  context.registerCommand({ id: "first", title: "First", run() { ran = true; } });
  context.registerCommand({ id: "again", title: "Again", run() { if (!ran) throw new Error("lost its state"); } });
}
)");
  LoadFolder();
  scripting::RunOptions limited = Options(30'000);
  // 64 MiB is 67,108,864 bytes. One array of 5e6 numbers at 8 bytes takes 40,000,000 and fits,
  // while two would take 80,000,000 and would not if the plugins shared a budget.
  limited.memory_limit = 64ull << 20;
  // The fixture's Run builds its own options, without this memory limit, so the commands here go
  // through the host directly.
  const auto run = [&](std::string_view plugin, std::string_view command) {
    const scripting::RunResult result = host_->RunCommand(document_, plugin, command, limited);
    return result ? std::string() : result.error().message;
  };
  // 40 MB each: two of them together are past the 64 MiB limit.
  EXPECT_EQ(run("keeper", "fill"), "");
  EXPECT_EQ(run("other", "first"), "");
  EXPECT_EQ(run("hog", "hold"), "");

  const std::string stopped = run("hog", "grow");
  EXPECT_NE(stopped.find("out of memory\nScripts may use up to 64 MiB of JavaScript memory"), std::string::npos)
      << stopped;
  EXPECT_EQ(run("keeper", "check"), "");
  EXPECT_EQ(run("other", "again"), "");
  // The plugin that ran out of memory can still be called afterwards.
  EXPECT_EQ(run("hog", "small"), "");
  EXPECT_FALSE(StatusOf("keeper").error);
  EXPECT_FALSE(StatusOf("other").error);
}

// Failing to save doesn't undo the change: the call returns an error, yet the plugin is off.
TEST_F(HostCallsTest, AnUnwritableStateFileIsReportedAfterTheChange) {
  WritePlugin("plain", "export function activate() {}");
  LoadFolder();
  // A directory at the state file's path makes it impossible to write a file there.
  fs::create_directories(extensions_file());
  const scripting::RunResult off = host_->SetEnabled(document_, "plain", false, Options());
  ASSERT_FALSE(off);
  // Only the start is compared, because the rest depends on the path and the system's error.
  EXPECT_TRUE(off.error().message.starts_with(
      "The change to Plugin plain applies now, but couldn't be saved, so it won't last after a restart: Could not "))
      << off.error().message;
  EXPECT_FALSE(StatusOf("plain").enabled);
  EXPECT_EQ(host_->SetEnabled(document_, "ghost", true, Options()).error().message, "No plugin 'ghost' is installed");
}

TEST_F(HostCallsTest, GrantingStartsAPluginThatNeededItAndRevokingTakesItBack) {
  WritePlugin("needy", R"(
export function activate(context) {
  context.files.data.writeText("seen", "1");
  context.registerCommand({ id: "c", title: "C", run() { context.files.data.list(); }, isEnabled: () => true });
}
)",
              R"({"files.pluginData": true})");
  LoadFolder();
  // Asking for the permission in plugin.json isn't enough. Until it is granted, the write in
  // activate throws and the plugin fails to start.
  EXPECT_TRUE(StatusOf("needy").error->starts_with("PermissionError: Plugin needy needs the \"files.pluginData\""));
  ASSERT_TRUE(host_->SetPermissionsGranted(document_, "needy", true, Options()));
  EXPECT_FALSE(StatusOf("needy").error);
  EXPECT_TRUE(StatusOf("needy").granted.files_plugin_data);
  // The file shows that granting ran activate again, this time to its end.
  EXPECT_EQ(Get(data_dir() / "needy" / "seen"), "1");
  EXPECT_EQ(Run("needy", "c"), "");
  const uint64_t generation = StatusOf("needy").generation;

  // Revoking keeps the plugin running, without the permission.
  ASSERT_TRUE(host_->SetPermissionsGranted(document_, "needy", false, Options()));
  // The same command worked a moment ago in the same start, so the grant is checked at the call
  // and not just when the plugin starts.
  EXPECT_TRUE(FirstLine(Run("needy", "c")).starts_with("PermissionError: "));
  EXPECT_EQ(StatusOf("needy").generation, generation);

  MakeHost();
  LoadFolder();
  // With the grant gone, a fresh start fails at the first write again.
  EXPECT_TRUE(StatusOf("needy").error);
}

TEST_F(HostCallsTest, TimersRunWhenDueAndALateIntervalSkipsMissedTicks) {
  WritePlugin("ticker", R"(
export function activate(context) {
  context.setTimeout(() => context.showMessage("once"), 100);
  context.setInterval(() => context.showMessage("every"), 100);
  const gone = context.setTimeout(() => context.showMessage("cleared"), 50);
  context.clearTimer(gone);
}
)");
  LoadFolder();
  // Sets the clock to a time counted from its starting value, when activate set the timers. The
  // clock doesn't advance by itself here, as step_ns_ is 0. The result tells whether a timer ran.
  const auto run_at = [&](int64_t ms) {
    now_ns_ = 1'000'000'000 + ms * 1'000'000;
    host_->StartFrame();
    return host_->RunTimers(document_, Options());
  };
  // The cleared timer would have been due at 50, so this also shows that it is gone.
  EXPECT_FALSE(run_at(99));
  // By 350 the interval has missed 100, 200 and 300 but runs once. Its next tick stays on the
  // original grid at 400, not 100 after the late run at 450, which the checks at 399 and 400
  // confirm.
  EXPECT_TRUE(run_at(350));
  EXPECT_EQ(host_->TakeMessages(), (std::vector<std::string>{"once", "every"}));
  EXPECT_FALSE(run_at(399));
  EXPECT_TRUE(run_at(400));
  EXPECT_EQ(host_->TakeMessages(), std::vector<std::string>{"every"});
}

TEST_F(HostCallsTest, ALoopingTimerIsStoppedAndTimersStayOffUntilTurnedOffAndOn) {
  WritePlugin("spinner", R"(
export function activate(context) {
  context.setTimeout(() => { for (;;) {} }, 0);
  context.setInterval(() => context.showMessage("tick"), 0);
}
)");
  LoadFolder();
  host_->StartFrame();
  // The short limit of 100 ms is what ends the endless loop, and it appears as 0.1 s in the
  // message below.
  EXPECT_TRUE(host_->RunTimers(document_, Options(100)));
  const std::vector<std::string> messages = host_->TakeMessages();
  // One message means the interval, due at the same moment, didn't get to show its own.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0],
            "Plugin spinner: Script stopped: it ran longer than its 0.1 s time limit\nThe plugin was restarted, so its "
            "earlier state is gone\nIts timers are off until it is turned off and on again or reloads");
  // Loading was the first start, and the restart after the timeout is the second.
  EXPECT_EQ(StatusOf("spinner").generation, 2u);
  host_->StartFrame();
  // The restart ran activate again and both timers have no delay, so nothing but the switch-off
  // keeps them from running.
  EXPECT_FALSE(host_->RunTimers(document_, Options()));

  ASSERT_TRUE(host_->SetEnabled(document_, "spinner", false, Options()));
  ASSERT_TRUE(host_->SetEnabled(document_, "spinner", true, Options()));
  EXPECT_EQ(StatusOf("spinner").generation, 3u);
  host_->StartFrame();
  // Timers work again, so the loop runs again too, and needs the short limit to end quickly.
  EXPECT_TRUE(host_->RunTimers(document_, Options(100)));
}

TEST_F(HostCallsTest, ChangeNotificationsReachListenersAndStatefulCommands) {
  WritePlugin("listener", R"(
export function activate(context) {
  context.onViewResized(() => context.showMessage("resized"));
  const stop = context.onCameraChanged(() => context.showMessage("camera"));
  context.registerCommand({ id: "stop", title: "Stop", run: () => stop() });
}
)");
  // The answer flips with each evaluation, so a changed enabled flag proves that isEnabled was
  // asked again.
  WritePlugin("stateful", R"(
let calls = 0;
export function activate(context) {
  context.registerCommand({ id: "c", title: "C", run() {}, isEnabled: () => { calls++; return calls % 2 === 0; } });
}
)");
  LoadFolder();
  const auto pass = [&] { return host_->NotifyChanges(document_, Options()); };
  // Nothing has changed since loading, so there is nothing to tell.
  EXPECT_FALSE(pass().notified);
  // The camera is still the default one, so only the resize listener hears of this.
  host_->SetViewportState({{}, 640, 480});
  EXPECT_TRUE(pass().notified);
  EXPECT_EQ(host_->TakeMessages(), std::vector<std::string>{"resized"});
  camera::Camera moved;
  moved.SetFieldOfView(20);
  // The size stays the same, so this is a camera change alone.
  host_->SetViewportState({moved, 640, 480});
  const bool before = StatusOf("stateful").commands[0].enabled;
  EXPECT_TRUE(pass().notified);
  EXPECT_EQ(host_->TakeMessages(), std::vector<std::string>{"camera"});
  // A pure camera move still re-evaluates a stateful command.
  EXPECT_NE(StatusOf("stateful").commands[0].enabled, before);
  EXPECT_EQ(Run("listener", "stop"), "");
  moved.SetFieldOfView(30);
  host_->SetViewportState({moved, 640, 480});
  pass();
  // The listener stopped itself through the function that onCameraChanged returned, so another
  // move shows nothing.
  EXPECT_TRUE(host_->TakeMessages().empty());
}

// Events for a plugin that is turned away are kept, and a later call delivers them together.
TEST_F(HostCallsTest, NotificationsWaitForTheBudgetAndArriveMerged) {
  for (const std::string id : {"a", "b"}) {
    WritePlugin(id,
                "export function activate(context) {\n"
                "  context.onViewResized(() => context.showMessage('" +
                    id +
                    " resized'));\n"
                    "  context.onCameraChanged(() => context.showMessage('" +
                    id + " camera'));\n}\n");
  }
  LoadFolder();
  // In milliseconds, so a single call of 50 ms uses up the whole frame.
  host_->SetFrameBudget(40);
  // Every call into a plugin now takes 50 ms, more than a frame's budget.
  step_ns_ = 50'000'000;
  camera::Camera moved;
  moved.SetFieldOfView(20);
  // Frame 1 visits "b" first; "a" is turned away and keeps its event.
  host_->StartFrame();
  host_->SetViewportState({{}, 1, 1});
  host_->NotifyChanges(document_, Options());
  EXPECT_EQ(host_->TakeMessages(), std::vector<std::string>{"b resized"});
  // Frame 2: "a" gets both events in one call, in order; "b" now waits.
  host_->StartFrame();
  // The size is unchanged from the first frame, so only the camera event is new. The resize that
  // "a" also reports is the one it was still owed.
  host_->SetViewportState({moved, 1, 1});
  host_->NotifyChanges(document_, Options());
  EXPECT_EQ(host_->TakeMessages(), (std::vector<std::string>{"a resized", "a camera"}));
  // Frame 3: nothing changed, yet "b" gets the event it was kept waiting for.
  host_->StartFrame();
  host_->NotifyChanges(document_, Options());
  EXPECT_EQ(host_->TakeMessages(), std::vector<std::string>{"b camera"});
}

TEST(PluginFrameBudgetTest, TurnsCallsAwayOnceSpentAndServesTheOldestFirst) {
  PluginFrameBudget budget;
  budget.SetLimit(40);
  budget.StartFrame();
  EXPECT_TRUE(budget.Admit("a"));
  // 50 ms against a limit of 40 ms: the budget is spent for the rest of this frame.
  budget.Spend(50'000'000);
  EXPECT_FALSE(budget.Admit("c"));
  EXPECT_FALSE(budget.Admit("b"));
  // Both waited since the last frame; "b" sorts first and runs although the budget is spent again.
  budget.StartFrame();
  budget.Spend(50'000'000);
  // "c" waited as long as "b" but sorts after it, so the one turn granted past the budget isn't
  // its own, even though it asks first.
  EXPECT_FALSE(budget.Admit("c"));
  EXPECT_TRUE(budget.Admit("b"));
  EXPECT_FALSE(budget.Admit("d"));
  budget.StartFrame();
  budget.Spend(50'000'000);
  // Refused again in the last frame, "c" has now waited longest and gets the turn ahead of "d",
  // which asked later.
  EXPECT_TRUE(budget.Admit("c"));
  EXPECT_FALSE(budget.Admit("d"));
  // "e" asks once and then stops asking: "d" waited longer, and "e" is forgotten, so "f" comes next.
  EXPECT_FALSE(budget.Admit("e"));
  budget.StartFrame();
  budget.Spend(50'000'000);
  EXPECT_TRUE(budget.Admit("d"));
  budget.StartFrame();
  budget.Spend(50'000'000);
  // "f" hasn't waited before this frame, so a spent budget refuses it. Being refused is what earns
  // it the turn in the next one.
  EXPECT_FALSE(budget.Admit("f"));
  budget.StartFrame();
  budget.Spend(50'000'000);
  EXPECT_TRUE(budget.Admit("f"));
  EXPECT_FALSE(budget.Admit("g"));
  // Without a limit the budget no longer refuses anyone, even with 50 ms already spent in this
  // frame.
  budget.SetLimit(std::nullopt);
  EXPECT_TRUE(budget.Admit("g"));
}

TEST_F(HostCallsTest, ModulesOutsideThePluginFolderAreRefused) {
  // Both targets exist and export the name the plugins import, so a failure can't be put down to a
  // missing file or export.
  Put(root_ / "outside.js", "export const secret = 1;");
  Put(plugins_folder() / "shared.js", "export const secret = 2;");
  struct Case {
    std::string id;
    std::string import;
  };
  // Four ways out of the folder: a parent path, an absolute path, a link to a file, and a module
  // inside the folder whose own import passes through a linked directory.
  const Case cases[] = {
      {"climber", "../shared.js"},
      {"absolute", (root_ / "outside.js").string()},
      {"linker", "./linked.js"},
      {"deep-linker", "./lib/inner.js"},
  };
  for (const Case& item : cases) {
    const fs::path folder =
        WritePlugin(item.id, "import { secret } from '" + item.import +
                                 "';\nexport function activate(context) { context.showMessage(String(secret)); }");
    // Every plugin gets the same links and files, and only the import in its index.js differs.
    fs::create_symlink(root_ / "outside.js", folder / "linked.js");
    fs::create_directories(folder / "lib");
    // Links to root_, so "./up/outside.js" looks like a path within lib but resolves outside the
    // plugin's folder.
    fs::create_symlink(root_, folder / "lib" / "up");
    Put(folder / "lib" / "inner.js", "export { secret } from './up/outside.js';");
  }
  const fs::path linked_entry = WritePlugin("linked-entry", "");
  // The file that WritePlugin made has to go first, since a link can't be created over an existing
  // path.
  fs::remove(linked_entry / "index.js");
  fs::create_symlink(root_ / "outside.js", linked_entry / "index.js");
  LoadFolder();
  for (const Case& item : cases) {
    const PluginStatus status = StatusOf(item.id);
    // Stops the test if there is no error, because the next check dereferences it.
    ASSERT_TRUE(status.error) << item.id;
    EXPECT_NE(status.error->find("plugins import only modules in their own folder"), std::string::npos)
        << item.id << ": " << *status.error;
  }
  // A linked entry module fails when the host reads it, so its message differs from that of a
  // refused import.
  EXPECT_EQ(StatusOf("linked-entry").error,
            "Could not read the entry module '" + (plugins_folder() / "linked-entry" / "index.js").string() + "'");
  // A plugin that got through would have shown the secret from activate, so no messages means none
  // of them ran.
  EXPECT_TRUE(host_->TakeMessages().empty());
}

}  // namespace
}  // namespace plugins::testing
