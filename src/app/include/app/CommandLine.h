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

// Parses the arguments, the program path first. Help ends the process with 0 and the help on standard output; a
// parse error ends it with the parser's code (105 a failed check, 109 an unknown option or extra arguments, 114 a
// wrong number of values) and its message on standard error. The command line offers only what this build does.
std::expected<AppOptions, ExitOutcome> ParseAppOptions(std::span<const char* const> arguments);

}  // namespace app
