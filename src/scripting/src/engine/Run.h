// The steps every engine run shares: beginning it, running its jobs, settling what it evaluated to, finishing it.
#pragma once

#include <jsapi.h>

#include <optional>
#include <string_view>

#include "engine/EngineState.h"
#include "engine/ExceptionText.h"

namespace scripting::detail {

void BeginRun(JSContext* context, EngineState& engine, Lease& lease, const RunOptions& options);
// The time limit, the poll and the memory budgets stop being checked (the console's echo runs so).
void Disarm(EngineState& engine);
// Runs the engine's jobs until none is left, one fails or the run stops.
std::optional<Failure> DrainJobs(JSContext* context, EngineState& engine, std::string_view location);
// Runs the jobs, then reads what `value` came to: a promise's outcome when `await_promise`, else the value itself
// (left in `result`), and fails on a rejection nobody handled.
std::optional<Failure> Settle(JSContext* context, EngineState& engine, JS::HandleValue value, bool await_promise,
                              std::string_view location, JS::MutableHandleValue result);
// The run's outcome: a stop wins over the failure recorded before it.
std::optional<ScriptError> FinishRun(JSContext* context, EngineState& engine, std::optional<Failure> failure);

}  // namespace scripting::detail
