// The handler of each action that ActionState::Apply carries out in this build, and the shape they share.
#pragma once

#include <expected>

#include "application/ActionState.h"
#include "application/OpenDocumentState.h"
#include "application/SectionPlaneHandlers.h"

namespace application::detail {

using Result = document::TaskResult;

// Validate, cancel, apply, run: a failed validation is returned, nothing to change succeeds without touching the
// tool, otherwise the tool gesture ends before the model changes and the scene follows the edit.
template <typename Edit>
Result RunCheckedEdit(const std::expected<bool, document::DocumentError>& validation, ActionContext& context,
                      EditHost& host, bool record_change, Edit&& edit) {
  if (!validation) return std::unexpected(validation.error());
  if (!*validation) return {};
  host.CancelActiveTool(tools::CancelReason::kHistory);
  return RunEdit(host, context.outcome, edit(), record_change);
}

Result Handle(ActionState& state, const SetUnitSettingsAction& action, ActionContext& context, EditHost& host);
Result Handle(ActionState& state, const UndoAction& action, ActionContext& context, EditHost& host);
Result Handle(ActionState& state, const RedoAction& action, ActionContext& context, EditHost& host);

Result Handle(ActionState& state, const HideSelectionAction& action, ActionContext& context, EditHost& host);
Result Handle(ActionState& state, const UnhideAction& action, ActionContext& context, EditHost& host);
Result Handle(ActionState& state, const SetHiddenAction& action, ActionContext& context, EditHost& host);

Result Handle(ActionState& state, const CopyAction& action, ActionContext& context, EditHost& host);
Result Handle(ActionState& state, const CutAction& action, ActionContext& context, EditHost& host);
Result Handle(ActionState& state, const PasteAction& action, ActionContext& context, EditHost& host);
Result Handle(ActionState& state, const PasteInPlaceAction& action, ActionContext& context, EditHost& host);
Result Handle(ActionState& state, const DeleteSelectionAction& action, ActionContext& context, EditHost& host);
Result Handle(ActionState& state, const DeleteGuidesAction& action, ActionContext& context, EditHost& host);

Result Handle(ActionState& state, const ClearSelectionAction& action, ActionContext& context, EditHost& host);
Result Handle(ActionState& state, const SelectAllAction& action, ActionContext& context, EditHost& host);
Result Handle(ActionState& state, const InvertSelectionAction& action, ActionContext& context, EditHost& host);
Result Handle(ActionState& state, const SelectRelatedAction& action, ActionContext& context, EditHost& host);
Result Handle(ActionState& state, const ChangeComponentAxesAction& action, ActionContext& context, EditHost& host);

inline Result Handle(ActionState&, const ToggleSectionCutAction&, ActionContext& context, EditHost& host) {
  return HandleToggleSectionCut(context, host);
}
inline Result Handle(ActionState&, const ReverseSectionPlaneAction&, ActionContext& context, EditHost& host) {
  return HandleReverseSectionPlane(context, host);
}
inline Result Handle(ActionState&, const SetSectionSymbolAction& action, ActionContext& context, EditHost& host) {
  return HandleSetSectionSymbol(action, context, host);
}

}  // namespace application::detail
