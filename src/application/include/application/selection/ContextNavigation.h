// Entering and leaving editing contexts: the active context on the session's editing context and the view, the
// definitions the path went through, the fallback after model changes, and the boundary box of the context.
#pragma once

#include <expected>
#include <vector>

#include "application/document/TaskHost.h"
#include "application/selection/ContextBoundary.h"
#include "application/selection/NavigationAddress.h"
#include "application/selection/OutlinerSelectionMode.h"
#include "foundation/camera/Camera.h"
#include "model/ComponentDefinition.h"
#include "model/Id.h"
#include "model/InstancePath.h"
#include "tools/EditContext.h"

namespace model {
class Model;
}

namespace viewport {
class View;
}

namespace application {

// A live group's own definition or a live component instance's definition; otherwise a handle naming nothing.
model::ComponentDefinition DefinitionOfContainer(const model::Entity& container);

// One per session; the caller passes the session's editing context, model and view. A navigation runs
// PrepareNavigation, stops there on an error or an unchanged request, otherwise ends the tool's gesture,
// resolves the address (ResolveNavigationAddress) and calls Navigate with the resolved path.
class ContextNavigation {
 public:
  // Makes `path` the active context of `context` and the view, with an empty selection, and recomputes the boundary.
  void SetContext(tools::EditContext& context, viewport::View& view, model::InstancePath path);

  // Recomputes the boundary box from what the view shows inside the context, and whether it follows the camera.
  // The box comes from the view's queries, so it is absent while they lag behind the model (the scene
  // synchronisation after a change calls this again).
  void RefreshBoundary(const tools::EditContext& context, viewport::View& view);
  // Recomputes the boundary only when it follows the camera and the camera moved since the last refresh.
  void RefreshBoundaryIfCameraMoved(const tools::EditContext& context, viewport::View& view);

  // After a model change: falls back to the longest part of the active path that still resolves through the same
  // definitions and is shown. True when the context changed (the caller then ends the tool's gesture); otherwise
  // only selected elements that vanished or are no longer shown leave the selection.
  bool Revalidate(tools::EditContext& context, const model::Model& model, viewport::View& view);

  // Checks a request and names its target by position. Code 5 "Invalid navigation target", "Navigation parent is
  // hidden", "Navigation target is hidden" or the outliner's own message. `selection_mode` counts only in outliner
  // mode.
  static std::expected<NavigationAddress, document::DocumentError> PrepareNavigation(
      const model::Model& model, const tools::EditContext& context, const viewport::View& view,
      const model::InstancePath& target, NavigationMode mode, OutlinerSelectionMode selection_mode);

  // Applies a resolved address: enters `resolved`, and in outliner mode selects the addressed item there. On an
  // error (code 5) nothing has changed.
  document::TaskResult Navigate(tools::EditContext& context, const model::Model& model, viewport::View& view,
                                model::InstancePath resolved, const NavigationAddress& address,
                                OutlinerSelectionMode selection_mode);

  const ContextBoundary& GetBoundary() const { return boundary_; }
  bool BoundaryFollowsCamera() const { return follows_camera_; }
  // The definition behind each step of the active path when it was set.
  const std::vector<model::EntityId>& GetDefinitionIds() const { return definition_ids_; }

 private:
  // The longest prefix of the context's path whose steps resolve and pass the definitions recorded for them.
  std::optional<model::InstancePath> SurvivingPrefix(const tools::EditContext& context,
                                                     const model::Model& model) const;

  std::vector<model::EntityId> definition_ids_;
  ContextBoundary boundary_;
  bool follows_camera_ = false;
  camera::Camera camera_;
};

}  // namespace application
