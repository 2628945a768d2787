// Layers, and moving the selected elements onto one.
#include <vector>

#include "application/edits/LayerEdits.h"
#include "application/selection/SelectionChecks.h"
#include "detail/ActionHandlers.h"

namespace application::detail {

// Adding a layer has no precondition, so the check is simply true.
Result Handle(ActionState&, const AddLayerAction&, ActionContext& context, EditHost& host) {
  return RunCheckedEdit(true, context, host, false, [&] { return AddLayer(context.document.GetModel()); });
}

// This handler and the three after it hand their action to CheckAndEdit with a matching pair of
// functions. A new rule for a layer edit therefore belongs in its check function, not here.
Result Handle(ActionState&, const RenameLayerAction& action, ActionContext& context, EditHost& host) {
  return CheckAndEdit(action, context, host, CheckRenameLayer, RenameLayer);
}

Result Handle(ActionState&, const SetLayerColorAction& action, ActionContext& context, EditHost& host) {
  return CheckAndEdit(action, context, host, CheckLayerColor, SetLayerColor);
}

Result Handle(ActionState&, const SetLayerVisibleAction& action, ActionContext& context, EditHost& host) {
  return CheckAndEdit(action, context, host, CheckLayerVisible, SetLayerVisible);
}

Result Handle(ActionState&, const DeleteLayerAction& action, ActionContext& context, EditHost& host) {
  return CheckAndEdit(action, context, host, CheckDeleteLayer, DeleteLayer);
}

Result Handle(ActionState&, const SetSelectionLayerAction& action, ActionContext& context, EditHost& host) {
  model::Model& model = context.document.GetModel();
  const tools::EditContext& edit_context = context.document.context;
  // Both the layer check and the edit use this one copy, so they judge and move the same elements.
  const std::vector<model::DrawingElement> elements = edit_context.selection.GetElements();
  // With nothing selected the layer is not even looked at.
  std::expected<bool, document::DocumentError> check = CheckSelectionInContext(edit_context);
  // The second check replaces the first only when the first said true; an error or a false passes
  // through as it was. For example, an empty selection gives false, so even an unusable target
  // layer raises no error.
  if (check && *check) check = CheckSelectionLayer(model, elements, action);
  return RunCheckedEdit(check, context, host, false, [&] { return SetSelectionLayer(model, elements, action); });
}

}  // namespace application::detail
