// Running the App in a window, or headless for snapshots, and its exit code.
#include <cstdio>
#include <utility>

#include "app/App.h"
#include "platform/Window.h"

namespace app {

int RunApp(AppOptions options) {
  // Snapshot runs never open a window: the same App draws into an offscreen framebuffer of the window's size.
  const bool headless = !options.snapshots.empty();
  platform::WindowDesc desc;
  // Under automation the bridge paces the frames itself.
  if (options.mcp_mode != mcp::Mode::kOff) desc.swap_interval = 0;
  App app(std::move(options));
  platform::WindowCallbacks callbacks{
      .init = [&app] { app.Initialize(); },
      .frame = [&app] { app.Frame(); },
      .event = [&app](const platform::WindowEvent& event) { app.OnEvent(event); },
      .cleanup = [&app] { app.Cleanup(); },
  };
  auto run =
      headless ? platform::RunHeadless(desc, std::move(callbacks)) : platform::RunWindow(desc, std::move(callbacks));
  if (!run) {
    if (headless) {
      std::fprintf(stderr, "quarvel: cannot render without a window: %s.\n", run.error().c_str());
    } else {
      std::fprintf(stderr,
                   "quarvel: cannot open a window: %s. Without a display use --snapshot-viewport or --snapshot-ui, or "
                   "run under xvfb-run.\n",
                   run.error().c_str());
    }
    return 1;
  }
  return app.ExitCode();
}

}  // namespace app
