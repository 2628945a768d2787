// The limits of an armed run: the deadline, the stop poll and the memory budgets, checked from the engine's
// interrupt callback and from the safe points of long natives.
#pragma once

#include <jsapi.h>

#include "engine/EngineState.h"

namespace scripting::detail {

// Starts the run's clocks and memory count.
void StartLimits(JSContext* context, EngineState& engine);
// False stops the running script, uncatchably; the reason is left in the engine's stop kind. Asked from inside a
// native, the check never runs the collector.
bool MayContinue(JSContext* context, EngineState& engine, bool inside_native = false);
// Takes a stop the kernel's loops saw on any thread (the deadline, a shutdown) as the run's own.
void NoteKernelStop(EngineState& engine);
// Keeps what the run's objects still hold outside the collected heap for the engine's later runs.
void EndLimits(EngineState& engine);
// The process's bytes as the budgets count them: the allocator's, and the regions the models' records, derived data
// and indexes are carved from, which the allocator never sees.
uint64_t BudgetedBytes();

}  // namespace scripting::detail
