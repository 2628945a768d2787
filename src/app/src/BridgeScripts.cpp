// An agent's script, run through the console context in the frame's scripting step.
#include <chrono>
#include <functional>
#include <string_view>

#include "app/McpBridge.h"
#include "application/session/DocumentSession.h"
#include "detail/AgentScript.h"
#include "detail/BridgeState.h"
#include "mcp/Runtime.h"
#include "platform/ShutdownSignals.h"
#include "scripting/Runtime.h"

namespace app {
namespace {

// Runs the script of the active request to completion and answers that request. Failures are
// answered directly through the MCP runtime, while a success fills the command outcome from
// session snapshots taken before and after the run. The memory budget of 1 << 30 bytes is 1 GiB.
constexpr uint64_t kAgentScriptMemory = uint64_t{1} << 30;

}  // namespace

void McpBridge::RunPendingScript(scripting::Runtime* runtime, const std::function<bool()>& stop_poll) {
  if (!script_pending_) return;
  // Cleared before the checks, so a stale or failing request is dropped rather than tried again on
  // the next call.
  script_pending_ = false;
  const mcp::ToolRequest* request = runtime_ ? runtime_->ActiveRequest() : nullptr;
  // The active request may no longer be the one that queued the script. Getting past this line
  // also proves runtime_ is not null.
  if (request == nullptr || request->sequence != script_request_) return;
  if (runtime == nullptr) {
    runtime_->CompleteWithError("Scripting is unavailable");
    return;
  }
  const detail::SessionSnapshot before = detail::TakeSessionSnapshot(*session_);
  scripting::RunOptions options{.time_limit = std::chrono::milliseconds(request->timeout_ms),
                                .memory_limit = kAgentScriptMemory,
                                .model_growth_limit = scripting::kProgramModelGrowthLimit,
                                .presentation_share = scripting::kProgramPresentationShare,
                                .interrupt_poll = stop_poll};
  const scripting::RunResult run =
      runtime->RunConsole(*session_, detail::WrapAgentScript(request->source), std::move(options),
                          scripting::DocumentAccess::kEditCancelToolOnWrite);
  const std::string& console = runtime->Output();
  if (!run) {
    // A script a shutdown signal stopped ends with the program; the call is answered as the ones still queued.
    if (platform::ShutdownSignal() != 0) {
      runtime_->CompleteWithError(mcp::kShuttingDown);
    } else {
      runtime_->CompleteWithError(console.empty() ? run.error().message : console);
    }
    return;
  }
  const detail::SessionSnapshot after = detail::TakeSessionSnapshot(*session_);
  StartCommandOutcome(script_request_);
  command_outcome_.output = console;
  // Revisions are compared only under an unchanged serial: serial 4 with revisions 7 and 9 counts
  // as committed, while serials 4 and 5 do not, whatever the revisions.
  command_outcome_.committed =
      after.model_serial == before.model_serial && after.model_revision != before.model_revision;
}

}  // namespace app
