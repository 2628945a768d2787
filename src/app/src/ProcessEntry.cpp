// The process entry's decisions before any window exists.
#include "app/ProcessEntry.h"

#include <cstdio>
#include <string_view>

#include "app/DataDirectory.h"
#include "foundation/text/Utf8.h"

namespace app {

std::expected<AppOptions, ExitOutcome> DecideStartup(std::span<const char* const> arguments,
                                                     const EnvironmentReader& environment) {
  for (const std::string_view argument : arguments) {
    if (!IsValidUtf8(argument)) return std::unexpected(ExitOutcome{1, "Could not decode a command-line argument.\n"});
  }
  auto options = ParseAppOptions(arguments);
  if (!options) return options;
  if (environment("QUARVEL_WAIT_FOR_TRACY")) {
    return std::unexpected(ExitOutcome{1, "QUARVEL_WAIT_FOR_TRACY requires a build with QUARVEL_ENABLE_TRACY=ON.\n"});
  }
  // Only a folder the user named is refused here; the App falls back to the working directory for the others.
  if (!options->app_data.empty()) {
    if (auto folder = ResolveDataDirectory(options->app_data, environment); !folder) {
      return std::unexpected(ExitOutcome{1, "quarvel: --app-data: " + folder.error() + "\n"});
    }
  }
  return options;
}

void WriteExitOutcome(const ExitOutcome& outcome) {
  std::FILE* stream = outcome.stream == OutputStream::kStandardOutput ? stdout : stderr;
  std::fwrite(outcome.text.data(), 1, outcome.text.size(), stream);
  std::fflush(stream);
}

}  // namespace app
