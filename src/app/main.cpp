// The program: decides from the command line how to start, then runs a background script or the App.
#include <span>
#include <utility>

#include "app/App.h"
#include "app/BackgroundRun.h"
#include "app/ProcessEntry.h"

int main(int argc, char** argv) {
  auto options = app::DecideStartup(std::span<const char* const>(argv, static_cast<size_t>(argc)));
  if (!options) {
    app::WriteExitOutcome(options.error());
    return options.error().code;
  }
  if (options->background) return app::RunBackground(*options);
  return app::RunApp(std::move(*options));
}
