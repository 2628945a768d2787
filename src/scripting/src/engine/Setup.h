// Making an engine's global and running the prelude in it.
#pragma once

#include <jsapi.h>

#include <optional>
#include <string>

#include "engine/EngineState.h"

namespace scripting::detail {

// A new global in its own compartment and zone, tied to the engine; null when the engine cannot make one.
JSObject* MakeGlobal(JSContext* context, EngineState& engine);
// Runs the prelude (inside the global's realm); the text of what went wrong, if anything.
std::optional<std::string> SetUp(JSContext* context, EngineState& engine);

}  // namespace scripting::detail
