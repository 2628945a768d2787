// A coordinator over a document session and a host whose plugins folder holds the helper plugin, driven frame by
// frame with a clock and run scopes the test controls.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "HostFixture.h"
#include "application/presentation/PresentationState.h"
#include "application/scenes/ScenePresenter.h"
#include "application/session/DocumentSession.h"
#include "plugins/extensions/PluginCoordinator.h"

namespace plugins::testing {

// Reports success for each scene and draws nothing, so the session under test runs without a
// window or a renderer.
class AcceptingPresenter : public application::ScenePresenter {
 public:
  std::expected<void, std::string> PresentScene(const drawing::RenderScene&) override { return {}; }
};

// A run scope whose options are settled at construction. Options returns a reference into the
// scope, so it must not be used after the scope is gone.
class FixedScope : public extensions::RunScope {
 public:
  explicit FixedScope(std::optional<int64_t> limit) {
    // Without a limit the time limit keeps its default instead of becoming zero. A limit of 60'000
    // becomes 60 seconds.
    if (limit) options_.time_limit = std::chrono::milliseconds(*limit);
  }
  const scripting::RunOptions& Options() override { return options_; }

 private:
  scripting::RunOptions options_;
};

// Posts what it is asked to, asks for dialogs and camera moves, and keeps the answers of its dialogs.
constexpr std::string_view kHelper = R"(
export function activate(context) {
  context.registerCommand({ id: "say", title: "Say", run: () => context.showMessage("said") });
  context.registerCommand({ id: "twice", title: "Twice", run: () => { context.showMessage("first");
    context.showMessage("second"); } });
  context.registerCommand({ id: "open", title: "Open", run: async () => context.files.open({ title: "Pick",
    filters: [{ name: "Models", extensions: ["stl", "obj"] }, { name: "A{b},c", extensions: ["x"] }] })
    .then((file) => { globalThis.file = file; }) });
  context.registerCommand({ id: "report", title: "Report", run: () => context.showMessage(String(globalThis.file)) });
  context.registerCommand({ id: "look", title: "Look", run: () => context.viewport.setCamera(
    new quarvel.Camera([10, -20, 5], [1, 2, 0]), { duration: globalThis.duration ?? 0 }) });
  context.registerCommand({ id: "slow", title: "Slow", run: () => { globalThis.duration = 1; } });
  context.registerCommand({ id: "rest", title: "Rest", run: () => context.selectDefaultTool() });
  context.registerExporter({ id: "points", name: "Point {List}", extensions: ["pts", "txt"],
    export: (file) => file.writeText("points") });
  context.registerImporter({ id: "points", name: "Point List", extensions: ["pts"],
    import: (file) => context.showMessage("read " + file.readText()) });
}
)";

// Builds the session, the helper plugin and the coordinator, but leaves Load to the test. A test
// can therefore write more plugins or replace the host first, then call Load and step with Frame.
class CoordinatorTest : public HostFixture {
 protected:
  void SetUp() override {
    // The base goes first because the steps below use its plugins folder and host_.
    HostFixture::SetUp();
    ASSERT_TRUE(session_.Initialize().has_value());
    session_.Update(800, 600, 1.0f);
    WritePlugin("helper", kHelper, R"({"files.dialog": true, "network": ["api.example.test", "*.data.test"]})");
    MakeCoordinator(plugins_folder());
  }
  void TearDown() override {
    // The coordinator refers to host_ and session_, so it ends before the base takes its own parts
    // down.
    coordinator_.reset();
    HostFixture::TearDown();
  }

  void MakeCoordinator(const fs::path& folder) {
    // Assigning from make_unique alone would build the new coordinator while the old one still
    // existed, and two would share one host and session for a moment.
    coordinator_.reset();
    extensions::PluginCoordinatorHooks hooks{.make_run_scope =
                                                 [this](std::optional<int64_t> limit) {
                                                   // Records the limit of each run in milliseconds,
                                                   // with -1 for a run that has none, so a test can
                                                   // look for a value such as 60'000.
                                                   limits_.push_back(limit.value_or(-1));
                                                   return std::make_unique<FixedScope>(limit);
                                                 },
                                             .show_dialog =
                                                 [this](extensions::PluginDialogRequest request) {
                                                   // No dialog appears. The request is kept for the
                                                   // test to inspect, and the test plays the user's
                                                   // choice through CompleteDialog.
                                                   dialogs_.push_back(std::move(request));
                                                   return dialog_opens_;
                                                 },
                                             .now = [this] { return clock_; }};
    coordinator_ = std::make_unique<extensions::PluginCoordinator>(*host_, session_, folder, std::move(hooks));
  }

  // One frame as the program drives it: the view, then the plugins' turn.
  void Frame() {
    coordinator_->UpdateView();
    coordinator_->Update();
  }
  application::PresentationState Presentation() {
    application::PresentationState state;
    coordinator_->FillPresentation(state);
    return state;
  }
  // The result points into the given state. Keep that state in a variable if the pointer is used
  // past the current statement, since a temporary from Presentation() ends there. Returns null for
  // an unknown id.
  const extensions::PluginPresentation* Find(const application::PresentationState& state, std::string_view id) {
    for (const extensions::PluginPresentation& plugin : state.plugins) {
      if (plugin.id == id) return &plugin;
    }
    return nullptr;
  }
  // Includes the frame after the action, so the command's effect can be checked as soon as this
  // returns.
  void RunNextFrame(std::string_view plugin, std::string_view command) {
    coordinator_->Apply(application::RunPluginCommandAction{std::string(plugin), std::string(command)});
    Frame();
  }
  std::string LastError() { return session_.BuildPresentation().last_error; }

  // Declaration order matters: the session is built over the presenter, and members are destroyed
  // in reverse, so the presenter outlasts the session.
  AcceptingPresenter presenter_;
  application::DocumentSession session_{presenter_};
  std::unique_ptr<extensions::PluginCoordinator> coordinator_;
  std::vector<int64_t> limits_;
  std::vector<extensions::PluginDialogRequest> dialogs_;
  bool dialog_opens_ = true;
  // Stands still unless a test moves it. It is separate from now_ns_, which tests advance to let a
  // reload or a redraw come due.
  std::chrono::steady_clock::time_point clock_{std::chrono::seconds(100)};
};

}  // namespace plugins::testing
