// Groups and components: make, explode, make unique, and the make-component dialog's three steps.
#include <vector>

#include "application/edits/ContainerEdits.h"
#include "application/edits/EditChecks.h"
#include "application/selection/SelectionChecks.h"
#include "detail/ActionHandlers.h"

namespace application::detail {

namespace {

// Runs `edit` over a copy of the selected elements, taken before the tool gesture ends, recording the change.
template <typename Check, typename Edit>
Result EditSelectedContainers(Check check, ActionContext& context, EditHost& host, Edit edit) {
  tools::EditContext& edit_context = context.document.context;
  const std::vector<model::DrawingElement> elements = edit_context.selection.GetElements();
  return RunCheckedEdit(check(edit_context), context, host, true,
                        [&] { return edit(context.document.GetModel(), edit_context, elements); });
}

}  // namespace

// The check and the edit are passed as plain functions, so their signatures must fit the way
// EditSelectedContainers calls them: the check gets the edit context, the edit gets the model, the
// context and the copied elements.
Result Handle(ActionState&, const MakeGroupAction&, ActionContext& context, EditHost& host) {
  return EditSelectedContainers(CheckSelectionInContext, context, host, MakeGroupFromSelection);
}

Result Handle(ActionState&, const ExplodeSelectionAction&, ActionContext& context, EditHost& host) {
  return EditSelectedContainers(CanExplode, context, host, ExplodeSelection);
}

Result Handle(ActionState&, const MakeUniqueAction&, ActionContext& context, EditHost& host) {
  tools::EditContext& edit_context = context.document.context;
  // Here the selection is read when the edit runs, not copied beforehand as in
  // EditSelectedContainers.
  return RunCheckedEdit(CanMakeUnique(edit_context), context, host, true, [&] {
    return MakeSelectionUnique(context.document.GetModel(), edit_context.selection.GetElements());
  });
}

// First step of the dialog: a value in pending_component_name is what marks the request as open.
// The model is not edited yet, so only the general change flag is set. If the selection does not
// qualify, nothing happens and the tool keeps its gesture.
Result Handle(ActionState& state, const RequestMakeComponentAction&, ActionContext& context, EditHost& host) {
  if (!IsSelectionInActiveContext(context.document.context)) return {};
  host.CancelActiveTool(tools::CancelReason::kHistory);
  state.pending_component_name = DefaultComponentName(context.document.GetModel());
  context.outcome.changed = true;
  return {};
}

// Only the request is dropped; neither the model nor the active tool is involved.
Result Handle(ActionState& state, const CancelMakeComponentAction&, ActionContext&, EditHost&) {
  state.ClearComponentRequest();
  return {};
}

Result Handle(ActionState& state, const MakeComponentAction& action, ActionContext& context, EditHost& host) {
  model::Model& model = context.document.GetModel();
  tools::EditContext& edit_context = context.document.context;
  // A refused name keeps the dialog open.
  auto name = CheckComponentName(model, edit_context, action.name);
  if (!name) return std::unexpected(std::move(name.error()));
  // Copied before the tool is cancelled, so the component is built from the elements that were
  // selected when the name was checked.
  const std::vector<model::DrawingElement> elements = edit_context.selection.GetElements();
  host.CancelActiveTool(tools::CancelReason::kHistory);
  // Cleared before the edit runs, so the request is closed even if making the component then
  // fails. Only a refused name, which returned earlier, leaves it open for another try.
  state.ClearComponentRequest();
  return RunEdit(host, context.outcome, MakeComponentFromSelection(model, edit_context, elements, std::move(*name)),
                 true);
}

}  // namespace application::detail
