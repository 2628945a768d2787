// The folder that holds the per-user state of a run: the log, the window layout, preferences, recovery copies and
// plugins.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "app/Environment.h"

namespace app {

// The first of: `requested` when not empty, QUARVEL_DATA_DIR (a relative value is relative to the working
// directory), XDG_DATA_HOME or else HOME + "/.local/share", joined with "quarvel". The folder is created when missing
// and proven writable with a probe file that is removed again. Fails with a lower-case message without a final
// period, for the caller to prefix.
std::expected<std::filesystem::path, std::string> ResolveDataDirectory(const std::filesystem::path& requested,
                                                                       const EnvironmentReader& environment = GetEnv);

}  // namespace app
