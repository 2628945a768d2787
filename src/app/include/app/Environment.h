// Reading the process environment.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace app {

// The variable's value; none when it is unset or set to the empty string.
std::optional<std::string> GetEnv(const char* name);

// Reads environment variables as GetEnv does; tests hand in a table of their own.
using EnvironmentReader = std::function<std::optional<std::string>(const char* name)>;

}  // namespace app
