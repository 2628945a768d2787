// The editing services the session offers to action handlers, tool input and the import placement.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "application/document/TaskHost.h"
#include "application/edits/HiddenDisplay.h"
#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/Point.h"
#include "model/PasteUse.h"
#include "tools/InputCodes.h"
#include "tools/ToolKind.h"

namespace model {
class EntitySnapshot;
}

namespace application {

// What Copy and Cut keep: the copied elements and where they sat in the world.
struct ClipboardEntry {
  std::shared_ptr<const model::EntitySnapshot> snapshot;
  // From the copied context's coordinates to world coordinates.
  cgmath::Affine3<double> transform;
};

// How the Paste tool places a snapshot.
struct PlacementRequest {
  std::optional<cgmath::Point3<double>> reference_point;
  // The undo label of the placement.
  std::string operation_name;
  std::string prompt;
  model::PasteUse use = model::PasteUse::kRepeatable;
};

class EditHost {
 public:
  virtual ~EditHost() = default;
  virtual void CancelActiveTool(tools::CancelReason reason) = 0;
  // Code 3 with the synchronisation's message when the scene could not follow the model.
  virtual document::TaskResult SynchronizeAfterEdit() = 0;
  virtual document::TaskResult SelectTool(tools::ToolKind kind) = 0;
  virtual document::TaskResult PasteSnapshot(const ClipboardEntry& entry) = 0;
  virtual document::TaskResult StartPlacement(std::shared_ptr<const model::EntitySnapshot> snapshot,
                                              PlacementRequest request) = 0;
  virtual bool ShowsGuides() const = 0;
  virtual HiddenDisplay GetHiddenDisplay() const = 0;
};

}  // namespace application
