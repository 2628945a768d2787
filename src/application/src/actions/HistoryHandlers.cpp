// Undo, redo and the model's units.
#include "application/edits/HistoryEdits.h"
#include "detail/ActionHandlers.h"
#include "detail/HandlerSupport.h"

namespace application::detail {

namespace {

Result StepHistoryHandler(HistoryDirection direction, ActionContext& context, EditHost& host) {
  model::Model& model = context.document.GetModel();
  // Tested before the tool is cancelled, so an undo with no step to take reports an error and
  // leaves the current gesture running.
  if (!HasHistoryStep(model, direction)) {
    return std::unexpected(Failed("There is no model operation in that history direction"));
  }
  // The gesture has to end first, since stepping the history changes the model it was working on.
  host.CancelActiveTool(tools::CancelReason::kHistory);
  return RunEdit(host, context.outcome, StepHistory(model, direction), false);
}

}  // namespace

Result Handle(ActionState&, const UndoAction&, ActionContext& context, EditHost& host) {
  return StepHistoryHandler(HistoryDirection::kUndo, context, host);
}

Result Handle(ActionState&, const RedoAction&, ActionContext& context, EditHost& host) {
  return StepHistoryHandler(HistoryDirection::kRedo, context, host);
}

Result Handle(ActionState&, const SetUnitSettingsAction& action, ActionContext& context, EditHost& host) {
  model::Model& model = context.document.GetModel();
  // The units are checked against the model up front, and the change itself waits in the lambda
  // until that check has let it through.
  return RunCheckedEdit(CheckUnitSettings(model, action.units), context, host, false,
                        [&] { return ChangeModelUnits(model, action.units); });
}

}  // namespace application::detail
