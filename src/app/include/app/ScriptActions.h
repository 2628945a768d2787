// The requests about scripts and the script console: the run-script dialog, a script file to run, and what the
// console window submits. Without a started scripting runtime they are dropped silently.
#pragma once

#include "app/HostContext.h"
#include "application/actions/HostAction.h"

namespace app {

void ApplyScriptAction(HostContext& context, const application::RequestRunScriptAction& action);
void ApplyScriptAction(HostContext& context, const application::RunScriptFileAction& action);
void ApplyScriptAction(HostContext& context, const application::RunInConsoleAction& action);
void ApplyScriptAction(HostContext& context, const application::SubmitConsoleLineAction& action);
void ApplyScriptAction(HostContext& context, const application::ClearConsoleAction& action);

}  // namespace app
