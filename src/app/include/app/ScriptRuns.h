// The windowed program's scripting: the runtime and its console session once started, the options every desktop
// run gets (1 GiB of JavaScript memory, 8 GiB of model growth with what showing it costs, the time limit asked for,
// Esc in the window or a shutdown signal as the stop), and the record of the last script file run, which the
// interface shows.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/DesktopRunScope.h"
#include "app/ScriptRunTitle.h"
#include "application/document/TaskHost.h"
#include "application/presentation/PresentationState.h"
#include "platform/WindowEvent.h"
#include "plugins/extensions/RunScope.h"
#include "scripting/ConsoleSession.h"
#include "scripting/Runtime.h"

namespace app {

// Script files chosen in the interface and console inputs stop after this long.
inline constexpr std::chrono::milliseconds kInterfaceScriptLimit{60'000};

class ScriptRuns {
 public:
  explicit ScriptRuns(std::function<RunWatchWindow()> window = DesktopRunWatchWindow);
  ScriptRuns(const ScriptRuns&) = delete;
  ScriptRuns& operator=(const ScriptRuns&) = delete;
  ~ScriptRuns();

  // Starts the runtime and the console; the runtime's message when it cannot, and then nothing runs in this
  // program's life.
  std::optional<std::string> Start();
  // Null until started.
  scripting::ConsoleSession* Console() { return console_.get(); }
  scripting::Runtime* Runtime() { return runtime_.get(); }

  // Runs `body` with the desktop's stop poll (a fresh Esc in the window in front, or a shutdown signal) and the
  // title's notice, for runs whose other options the caller sets.
  void WithStopPoll(const std::string& window_title, const std::function<void(const std::function<bool()>&)>& body);
  // Runs `body`, the kernel work a tool or a command starts (a boolean, a push/pull, a bevel), under a run stop
  // that Esc in the window in front or a shutdown signal trips, as a script's: the work fails and rolls back whole.
  // The title tells how to stop it once it takes a while.
  void WithEscapeStop(const std::string& window_title, const std::function<void()>& body);
  // The scope of one plugin call, with the same stop as a script run.
  std::unique_ptr<extensions::RunScope> MakeRunScope(const std::string& window_title,
                                                     std::optional<int64_t> time_limit_ms);

  // Runs the file through the console, then records it as the last script run.
  scripting::RunResult RunFileAndRecord(document::TaskHost& host, const std::filesystem::path& path,
                                        std::optional<std::chrono::milliseconds> time_limit,
                                        const std::string& window_title);
  // Runs the console's queued inputs.
  void RunQueued(document::TaskHost& host, std::optional<std::chrono::milliseconds> time_limit,
                 const std::string& window_title);
  // The scripting fields of the frame's presentation; left at their defaults until started.
  void Present(application::PresentationState& presentation) const;
  // The budgets of the runs after the call; tests stop growing scripts at small ones.
  void SetBudgets(RunBudgets budgets) { budgets_ = budgets; }
  // True for the Esc key events that stopped a run, which the window reads only after it: they are not for the
  // interface (an error dialog about the stop would close at once).
  bool SwallowsEvent(const platform::WindowEvent& event);

 private:
  std::function<RunWatchWindow()> window_;
  std::unique_ptr<scripting::Runtime> runtime_;
  // Goes before the runtime it runs in.
  std::unique_ptr<scripting::ConsoleSession> console_;
  application::ScriptRunPresentation last_run_;
  RunBudgets budgets_;
  // A run was stopped by Esc, and that key's release has not been read yet.
  bool escape_stop_unread_ = false;
};

}  // namespace app
