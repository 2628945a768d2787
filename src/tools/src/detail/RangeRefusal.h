// What a tool says when it refuses an edit whose result would leave the coordinate range: what would pass the range
// and the range first, where a status line too narrow for the whole text still shows them, then its own or the
// kernel's text, so that a value that lies in the range is not blamed.
#pragma once

#include <string>
#include <string_view>

#include "model/ModelError.h"

namespace tools::detail {

// "<Result> would pass the supported coordinate range of ±1e5 m. <Refusal>." for a refusal that is a sentence,
// "<Result> would pass the supported coordinate range of ±1e5 m: <refusal>." for one that starts in lower case.
[[nodiscard]] std::string RangeRefusal(std::string_view refusal, std::string_view result);

// True for a text RangeRefusal made.
[[nodiscard]] bool IsRangeRefusal(std::string_view message);

// True for the kernel's refusals of results beyond the coordinate range.
[[nodiscard]] bool IsRangeError(const model::ModelError& error);

// Writes a refusal to the log as a warning, naming the tool.
void LogRefusal(std::string_view tool, std::string_view message);

}  // namespace tools::detail
