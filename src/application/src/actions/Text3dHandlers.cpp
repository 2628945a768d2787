// Placing new 3D text with the Paste tool, and rebuilding the definition of a 3D text component.
#include <memory>

#include "application/text3d/Text3d.h"
#include "detail/ActionHandlers.h"
#include "model/ComponentInstance.h"

namespace application::detail {
namespace {

// The definition an instance places, or the definition itself; an unusable handle otherwise.
model::ComponentDefinition DefinitionOf(const model::Entity& target) {
  if (target.IsValid() && target.GetType() == model::EntityType::kComponentInstance) {
    return model::ComponentInstance(target.GetState(), target.GetId()).GetDefinition();
  }
  if (target.GetType() == model::EntityType::kComponentDefinition) return {target.GetState(), target.GetId()};
  return {{}, model::EntityId()};
}

}  // namespace

Result Handle(ActionState&, const Place3dTextAction& action, ActionContext& context, EditHost& host) {
  auto lettering = Build3dText(action.parameters, context.document.GetModel(), true);
  if (!lettering) return std::unexpected(lettering.error());
  host.CancelActiveTool(tools::CancelReason::kFocusLost);
  Result started = host.StartPlacement(
      std::make_shared<const model::EntitySnapshot>(std::move(*lettering)),
      PlacementRequest{.reference_point = cgmath::Point3<double>{0, 0, 0},
                       .operation_name = "3D Text",
                       .prompt = "Click to place the 3D text. Esc cancels; Shift or arrows lock inference."});
  if (started) context.outcome.changed = true;
  return started;
}

Result Handle(ActionState&, const Edit3dTextAction& action, ActionContext& context, EditHost& host) {
  host.CancelActiveTool(tools::CancelReason::kHistory);
  return RunEdit(host, context.outcome,
                 Edit3dText(context.document.GetModel(), DefinitionOf(action.target), action.parameters), true);
}

}  // namespace application::detail
