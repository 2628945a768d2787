// What the App remembers between the user's requests and the frames that carry them out: where file dialogs
// start, the image and animation exports waiting for their file names, the script file waiting to run, the images
// waiting to be rendered, and the material files being imported.
#pragma once

#include <deque>
#include <filesystem>
#include <optional>

#include "app/AnimationPlan.h"
#include "app/QueuedSnapshot.h"
#include "application/actions/HostAction.h"
#include "application/materials/MaterialFileTransfer.h"

namespace app {

// A script file waiting for the next frame to run it.
struct PendingScript {
  std::filesystem::path path;
  // Its failure goes to the status line (a file chosen in the run-script dialog).
  bool report_failure = false;
};

struct HostState {
  // The folder of the last file opened, saved or chosen; every dialog starts there.
  std::filesystem::path last_folder;
  std::optional<application::ExportImageAction> pending_image_export;
  std::optional<AnimationExportOptions> pending_animation_export;
  std::optional<PendingScript> pending_script;
  std::deque<QueuedSnapshot> snapshots;
  // The user asked to report a problem: the next frame is captured with the interface for the feedback window.
  bool feedback_requested = false;
  // The Materials window's imports and exports of material files.
  application::MaterialFileTransfer material_files;
};

// The folder a dialog's next start should be: the chosen file's parent.
inline void RememberFolderOf(HostState& state, const std::filesystem::path& file) {
  state.last_folder = file.parent_path();
}

}  // namespace app
