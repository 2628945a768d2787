// The limits of an armed run: the deadline, the stop poll and the memory budget, checked from the engine's
// interrupt callback.
#pragma once

#include <jsapi.h>

#include "engine/EngineState.h"

namespace scripting::detail {

// Starts the run's clocks and memory count.
void StartLimits(JSContext* context, EngineState& engine);
// False stops the running script, uncatchably; the reason is left in the engine's stop kind.
bool MayContinue(JSContext* context, EngineState& engine);
// Keeps what the run's objects still hold outside the collected heap for the engine's later runs.
void EndLimits(EngineState& engine);
// Bytes the engine's JavaScript holds now, as the budget counts them.
uint64_t MemoryInUse(JSContext* context, const EngineState& engine);

}  // namespace scripting::detail
