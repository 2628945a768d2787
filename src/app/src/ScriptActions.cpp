// The requests about scripts: the run-script dialog, a script file to run and the console's submissions.
#include "app/ScriptActions.h"

#include "app/HostServices.h"
#include "app/HostState.h"
#include "app/ScriptRuns.h"

namespace app {
namespace {

// Carries out script requests, with one ApplyScriptAction overload per action type. Console
// requests go straight to the console session, while a script file is only noted in the host
// state. Without a console, the console requests and the dialog request do nothing.
scripting::ConsoleSession* ConsoleOf(const HostContext& context) {
  return context.scripts == nullptr ? nullptr : context.scripts->Console();
}

}  // namespace

void ApplyScriptAction(HostContext& context, const application::RequestRunScriptAction&) {
  if (ConsoleOf(context) == nullptr) return;
  context.services.OpenFileDialog({.kind = gui::FileDialogKind::kRunScript, .directory = context.state.last_folder});
}

void ApplyScriptAction(HostContext& context, const application::RunScriptFileAction& action) {
  // Replaces any script still pending, so of two requests made before it is picked up, only the
  // later remains.
  context.state.pending_script = PendingScript{.path = action.path, .report_failure = false};
}

void ApplyScriptAction(HostContext& context, const application::RunInConsoleAction& action) {
  if (auto* console = ConsoleOf(context)) console->SubmitBlock(action.text);
}

void ApplyScriptAction(HostContext& context, const application::SubmitConsoleLineAction& action) {
  if (auto* console = ConsoleOf(context)) console->SubmitLine(action.line);
}

void ApplyScriptAction(HostContext& context, const application::ClearConsoleAction&) {
  if (auto* console = ConsoleOf(context)) console->Clear();
}

}  // namespace app
