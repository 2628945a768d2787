// The program: decides from the command line how to start, then runs a background script or the App; a shutdown
// signal ends either in order, with the status a shell reports for the signal.
#include <cstdio>
#include <span>
#include <utility>

#include "app/App.h"
#include "app/BackgroundRun.h"
#include "app/ProcessEntry.h"
#include "platform/ShutdownSignals.h"

int main(int argc, char** argv) {
  auto options = app::DecideStartup(std::span<const char* const>(argv, static_cast<size_t>(argc)));
  if (!options) {
    app::WriteExitOutcome(options.error());
    return options.error().code;
  }
  const auto signals = platform::ShutdownSignalCatcher::Start();
  if (!signals) {
    std::fprintf(stderr, "quarvel: shutdown signals end the program at once: %s\n", signals.error().c_str());
  }
  const int code = options->background ? app::RunBackground(*options) : app::RunApp(std::move(*options));
  if (const int signal = platform::ShutdownSignal(); signal != 0) return 128 + signal;
  return code;
}
