// The document as plugins see it in one frame, and the change events between two such snapshots.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "application/document/TaskHost.h"
#include "foundation/camera/Camera.h"
#include "model/Entity.h"
#include "model/InstancePath.h"

namespace plugins {

struct ViewportState {
  camera::Camera camera;
  // Logical pixels; 0 while the window has no size.
  int32_t width = 0;
  int32_t height = 0;
};

struct DocumentState {
  uint64_t model_serial = 0;
  uint64_t model_revision = 0;
  std::optional<model::InstancePath> active_path;
  // In selection order, only elements that are still valid.
  std::vector<model::Entity> selection;
  ViewportState viewport;
};

// A snapshot taken in a read task; none when the task did not run.
std::optional<DocumentState> CaptureState(document::TaskHost& tasks, const ViewportState& viewport);
// The event names from `before` to `after`, in the order listeners learn of them.
std::vector<std::string> DiffDocumentStates(const DocumentState& before, const DocumentState& after);

}  // namespace plugins
