// The decisions of the process entry, taken before any window exists.
#pragma once

#include <expected>
#include <span>

#include "app/AppOptions.h"
#include "app/CommandLine.h"
#include "app/Environment.h"

namespace app {

// The options to start the window with, or how the process ends: an argument that is not UTF-8, help or a parse
// error, the profiler variable this build cannot serve and a --app-data folder that cannot be used each end it here.
std::expected<AppOptions, ExitOutcome> DecideStartup(std::span<const char* const> arguments,
                                                     const EnvironmentReader& environment = GetEnv);

// Writes the outcome's text to its stream and flushes it; main() then returns the outcome's code.
void WriteExitOutcome(const ExitOutcome& outcome);

}  // namespace app
