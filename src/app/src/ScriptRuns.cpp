// The windowed program's scripting runtime, its console session and the record of the last script run.
#include "app/ScriptRuns.h"

#include <system_error>
#include <utility>

#include "app/DesktopRunScope.h"
#include "foundation/parallel/StopToken.h"

namespace app {
namespace {

// The window's key code of Esc.
constexpr int32_t kEscapeKey = 256;

// Every desktop run: the watcher over the window title lives as long as the run, and Esc is its stop.
template <typename Body>
auto WithScriptOptions(const RunWatchWindow& window, const std::string& window_title,
                       std::optional<std::chrono::milliseconds> time_limit, RunBudgets budgets, bool& stopped_by_escape,
                       Body body) {
  // The scope outlives the call to `body`, and the result is formed before the scope ends.
  DesktopRunScope scope(window_title, window, time_limit, budgets, stopped_by_escape);
  return body(scope.Options());
}

}  // namespace

bool ScriptRuns::SwallowsEvent(const platform::WindowEvent& event) {
  // Applies only after Esc has stopped a run. The key events of that press may still be queued,
  // and would otherwise act on the window as a fresh Esc.
  if (!escape_stop_unread_ || event.key_code != kEscapeKey) return false;
  if (event.type == platform::EventType::kKeyUp) {
    // The release ends the swallowing: key-downs before it, repeats included, are dropped, and the
    // next press of Esc passes through.
    escape_stop_unread_ = false;
    return true;
  }
  return event.type == platform::EventType::kKeyDown;
}

ScriptRuns::ScriptRuns(std::function<RunWatchWindow()> window) : window_(std::move(window)) {}

ScriptRuns::~ScriptRuns() = default;

// Returns the error text, or nullopt on success. The console refers to the runtime, so it is made
// second; after a failure it stays null and no script may be run.
std::optional<std::string> ScriptRuns::Start() {
  auto runtime = scripting::Runtime::Create();
  if (!runtime) return std::move(runtime.error().message);
  runtime_ = std::move(*runtime);
  console_ = std::make_unique<scripting::ConsoleSession>(*runtime_);
  return std::nullopt;
}

scripting::RunResult ScriptRuns::RunFileAndRecord(document::TaskHost& host, const std::filesystem::path& path,
                                                  std::optional<std::chrono::milliseconds> time_limit,
                                                  const std::string& window_title) {
  scripting::RunResult result =
      WithScriptOptions(window_(), window_title, time_limit, budgets_, escape_stop_unread_,
                        [&](const scripting::RunOptions& options) { return console_->RunFile(host, path, options); });
  ++last_run_.run_count;
  std::error_code error;
  last_run_.path = std::filesystem::absolute(path, error);
  // If the absolute path cannot be formed, the path is recorded as it was given.
  if (error) last_run_.path = path;
  last_run_.error_line.reset();
  last_run_.error.clear();
  // Only an error tied to a line is recorded. After a success, or a failure without a line, both
  // fields stay cleared, so nothing remains from the run before.
  if (!result && result.error().error_line) {
    last_run_.error_line = static_cast<uint32_t>(result.error().error_line->line);
    last_run_.error = result.error().error_line->message;
  }
  return result;
}

void ScriptRuns::RunQueued(document::TaskHost& host, std::optional<std::chrono::milliseconds> time_limit,
                           const std::string& window_title) {
  WithScriptOptions(window_(), window_title, time_limit, budgets_, escape_stop_unread_,
                    [&](const scripting::RunOptions& options) { console_->RunPending(host, options); });
}

void ScriptRuns::WithStopPoll(const std::string& window_title,
                              const std::function<void(const std::function<bool()>&)>& body) {
  // The body gets only the poll function and no time limit. The poll belongs to this run's
  // options, so it must not be kept after the body returns.
  WithScriptOptions(window_(), window_title, std::nullopt, budgets_, escape_stop_unread_,
                    [&](const scripting::RunOptions& options) { body(options.interrupt_poll); });
}

void ScriptRuns::WithEscapeStop(const std::string& window_title, const std::function<void()>& body) {
  // Title, token and scope are destroyed in reverse order, so the token is no longer installed by
  // the time it and the title it polls go away.
  ScriptRunTitle title(window_title, window_(), kRunningOperationNotice);
  parallel::StopToken stop(parallel::StopTrips{.owner_poll = [this, &title] {
    const bool pressed = title.PollStop();
    // Or-ed in, because a later poll that finds no press would otherwise erase an earlier one that
    // SwallowsEvent has yet to handle.
    escape_stop_unread_ = escape_stop_unread_ || pressed;
    return pressed;
  }});
  const parallel::StopScope scope(&stop);
  body();
}

std::unique_ptr<extensions::RunScope> ScriptRuns::MakeRunScope(const std::string& window_title,
                                                               std::optional<int64_t> time_limit_ms) {
  std::optional<std::chrono::milliseconds> limit;
  if (time_limit_ms) limit = std::chrono::milliseconds(*time_limit_ms);
  // The caller owns this scope, so the run's watch lasts until the caller releases it rather than
  // ending with a callback.
  return std::make_unique<DesktopRunScope>(window_title, window_(), limit, budgets_, escape_stop_unread_);
}

void ScriptRuns::Present(application::PresentationState& presentation) const {
  // Without a console the presentation is left untouched, so its own defaults stand.
  if (console_ == nullptr) return;
  presentation.scripting_available = true;
  presentation.console_lines = console_->Transcript();
  presentation.console_revision = console_->Revision();
  presentation.console_input_pending = console_->HasContinuation();
  presentation.last_script_run = last_run_;
}

}  // namespace app
