// The App's script runs: the --run-script file once the document is ready, a script file waiting from the
// interface, and the console's queued inputs, each inside the frame on the application thread; and the plugins'
// turns around them.
#include <utility>

#include "detail/AppImpl.h"
#include "platform/Window.h"

namespace app {

void App::Impl::PollScripts() {
  if (plugin_coordinator) {
    plugin_coordinator->UpdateView();
    // Plugins load on the first frame in which nothing is opening.
    if (!IsBusy()) plugin_coordinator->Load();
  }
  RunStartupScript();
  RunAgentScript();
  if (auto pending = std::exchange(state.pending_script, std::nullopt); pending && scripts.Console() != nullptr) {
    const auto result = scripts.RunFileAndRecord(session, pending->path, kInterfaceScriptLimit, window_title);
    if (!result && pending->report_failure) ReportError(result.error().message);
  }
  if (scripts.Console() != nullptr && scripts.Console()->HasQueuedInput()) {
    scripts.RunQueued(session, kInterfaceScriptLimit, window_title);
  }
  if (plugin_coordinator) plugin_coordinator->Update();
}

// An automation client's script, through the console's context.
void App::Impl::RunAgentScript() {
  if (!mcp.HasPendingScript()) return;
  scripts.WithStopPoll(window_title,
                       [this](const std::function<bool()>& stop) { mcp.RunPendingScript(scripts.Runtime(), stop); });
}

// A start-up script that fails, or cannot run over the model it was given, fails the program: no snapshot is
// taken, and the window closes with exit code 1. One that succeeds leaves the program running.
void App::Impl::RunStartupScript() {
  if (startup_script_started || options.script_path.empty() || IsBusy()) return;
  startup_script_started = true;
  bool failed = true;
  if (!options.model_path.empty() && session.GetLoadState() != application::LoadState::kLoaded) {
    failed = true;
  } else if (scripts.Console() != nullptr) {
    const auto result = scripts.RunFileAndRecord(session, options.script_path, options.script_timeout, window_title);
    failed = !result.has_value();
    if (failed) ReportError(result.error().message);
  }
  if (!failed) return;
  exit_with_failure = true;
  state.snapshots.clear();
  platform::Quit();
}

}  // namespace app
