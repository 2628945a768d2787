// The parsed command line, moved into the App when the window starts.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/SnapshotKind.h"

namespace mcp {

// How the MCP server runs: not at all, with screenshots and synthetic input only, or with the agent's tools too.
enum class Mode : int32_t { kOff = 0, kInput = 1, kAgent = 2 };

}  // namespace mcp

namespace app {

// One capture the command line asks for, written as a PNG file.
struct SnapshotRequest {
  std::filesystem::path path;  // as given
  SnapshotKind kind = SnapshotKind::kViewport;
  // Once the capture queue has been emptied by a request with this set, the program quits.
  bool quit_when_done = true;
};

struct AppOptions {
  std::filesystem::path model_path;   // as given; empty when none
  std::filesystem::path script_path;  // of --run-script, as given; empty when none
  // Set only when --script-timeout gave more than 0 seconds; the milliseconds truncated toward zero.
  std::optional<std::chrono::milliseconds> script_timeout;
  std::vector<SnapshotRequest> snapshots;  // the viewport request first, then the window request
  mcp::Mode mcp_mode = mcp::Mode::kOff;
  // Of --app-data, made absolute against the working directory when that works; empty when not given.
  std::filesystem::path app_data;
  bool hide_automation_panel = false;
  bool background = false;
};

}  // namespace app
