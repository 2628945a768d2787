// One image the frame loop renders offscreen and writes: asked for on the command line or by the image export.
#pragma once

#include <filesystem>
#include <optional>

#include "app/SnapshotKind.h"
#include "application/actions/HostAction.h"

namespace app {

struct QueuedSnapshot {
  std::filesystem::path path;
  SnapshotKind kind = SnapshotKind::kViewport;
  // The program quits once this request, the last in the queue, has been served.
  bool quit_when_done = false;
  // The export's size and options; without them the snapshot has the viewport's size.
  std::optional<application::ExportImageAction> image;
};

}  // namespace app
