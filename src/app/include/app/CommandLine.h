// Turning the command line into AppOptions.
#pragma once

#include <expected>
#include <span>
#include <string>

#include "app/AppOptions.h"

namespace app {

enum class OutputStream : uint8_t { kStandardOutput, kStandardError };

// How the process ends before any window exists: the exit code and the text to write first.
struct ExitOutcome {
  int code = 0;
  std::string text;
  OutputStream stream = OutputStream::kStandardError;
  friend bool operator==(const ExitOutcome&, const ExitOutcome&) = default;
};

// Parses the arguments, the program path first. Help ends the process with 0, on standard error when an argument is
// "--mcp" or begins with "--mcp=" (standard output carries the MCP protocol) and on standard output otherwise; a parse
// error ends it with the parser's code (104 a value that does not convert, 105 a failed check, 107 a missing needed
// option, 108 excluded options together, 109 extra arguments, 114 a wrong number of values or a refused flag value)
// and its message on standard error.
std::expected<AppOptions, ExitOutcome> ParseAppOptions(std::span<const char* const> arguments);

}  // namespace app
