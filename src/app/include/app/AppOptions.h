// The parsed command line, moved into the App when the window starts.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/SnapshotKind.h"
#include "mcp/Mode.h"

namespace app {

// One capture the command line asks for, written as a PNG file.
struct SnapshotRequest {
  std::filesystem::path path;  // as given
  SnapshotKind kind = SnapshotKind::kViewport;
  // Once the capture queue has been emptied by a request with this set, the program quits.
  bool quit_when_done = true;
};

struct AppOptions {
  std::filesystem::path model_path;        // as given; empty when none
  std::vector<SnapshotRequest> snapshots;  // the viewport request first, then the window request
  // Of --app-data, made absolute against the working directory when that works; empty when not given.
  std::filesystem::path app_data;
  // The --run-script file as given; empty when none.
  std::filesystem::path script_path;
  // Of --script-timeout, when it gave more than 0 seconds.
  std::optional<std::chrono::milliseconds> script_timeout;
  // Run the script without a window and exit.
  bool background = false;
  // Serve automation clients on standard input and output.
  mcp::Mode mcp_mode = mcp::Mode::kOff;
  bool hide_automation_panel = false;
};

}  // namespace app
