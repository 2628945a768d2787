// Calling the functions of the object an extension's prelude returned, the way an extension's owner drives it.
#pragma once

#include <jsapi.h>

#include <optional>
#include <span>
#include <string_view>

#include "engine/EngineState.h"
#include "engine/ExceptionText.h"

namespace scripting::detail {

// Calls the entries in order within the run in progress; the first failure is kept, and after it only entries
// flagged to run after a failure are made. A stop ends the list.
std::optional<Failure> CallEntries(JSContext* context, EngineState& engine, std::span<const EngineEntry> entries,
                                   std::string_view location);

}  // namespace scripting::detail
