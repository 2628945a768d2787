// One input of the script console: global code, or with top-level await the body of an async function, whose
// value is echoed through the prelude's formatter.
#pragma once

#include <jsapi.h>

#include <optional>
#include <string_view>

#include "engine/EngineState.h"
#include "engine/ExceptionText.h"

namespace scripting::detail {

// Inside a begun run; appends the echo to the lease's output.
std::optional<Failure> RunConsoleInput(JSContext* context, EngineState& engine, std::string_view text);

}  // namespace scripting::detail
