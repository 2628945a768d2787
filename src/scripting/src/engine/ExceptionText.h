// What a thrown value says to the user: its text, its stack and the line of the run's own file.
#pragma once

#include <jsapi.h>

#include <optional>
#include <string>
#include <string_view>

#include "scripting/ScriptError.h"

namespace scripting::detail {

struct Failure {
  std::string message;
  std::optional<ErrorLine> error_line;
};

// `location` is the file whose line is wanted (the script's path, "<console>").
Failure ExceptionText(JSContext* context, JS::HandleValue exception, std::string_view location);
// Takes the pending exception after a call failed; without one the engine stopped the script uncatchably (a
// stop of ours, which wins anyway, or the engine running out of memory).
Failure TakeException(JSContext* context, std::string_view location);

}  // namespace scripting::detail
