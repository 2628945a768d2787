// Reading the engine's stack text ("name@file:line:col" per line) for the line of a given file.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace scripting::detail {

// The line number of the first stack line whose file is `location` byte for byte; none when no line names it.
std::optional<int32_t> FindErrorLine(std::string_view stack, std::string_view location);

}  // namespace scripting::detail
