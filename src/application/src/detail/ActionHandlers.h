// The handler of each action that ActionState::Apply carries out in this build, and the shape they share.
#pragma once

#include <expected>
#include <string_view>
#include <vector>

#include "application/actions/ActionState.h"
#include "application/actions/SectionPlaneHandlers.h"
#include "application/document/OpenDocumentState.h"

namespace application::detail {

using Result = document::TaskResult;

// Validate, cancel, apply, run: a failed validation is returned, nothing to change succeeds without touching the
// tool, otherwise the tool gesture ends before the model changes and the scene follows the edit.
template <typename Edit>
Result RunCheckedEdit(const std::expected<bool, document::DocumentError>& validation, ActionContext& context,
                      EditHost& host, bool record_change, Edit&& edit) {
  // Validation has three outcomes: an error, false for a valid request that changes nothing, and
  // true for a change to make. An error leaves here before the tool is cancelled or the edit is
  // called, so a refused action does not interrupt a gesture.
  if (!validation) return std::unexpected(validation.error());
  // Reading the value is only allowed because the line above has returned on an error. The empty
  // braces are a successful result, so the caller can't tell this case from a completed edit by
  // the result alone.
  if (!*validation) return {};
  // This has to stay a statement of its own before the edit, so that the gesture has ended by the
  // time the model changes. The validation was worked out by the caller before this point, so it
  // saw the model while the tool was still active.
  host.CancelActiveTool(tools::CancelReason::kHistory);
  // The edit runs while the arguments are evaluated, so RunEdit starts with its result in hand and
  // the model change already made or failed. The edit is called at most once, and only after a
  // validation of true.
  return RunEdit(host, context.outcome, edit(), record_change);
}

// The same shape over a check and an edit that take the model and the action; the change is not recorded.
template <typename Action, typename Check, typename Edit>
Result CheckAndEdit(const Action& action, ActionContext& context, EditHost& host, Check check, Edit edit) {
  // Check and edit both get this one model by reference. The lambda below captures it, the action
  // and the edit by reference too, which holds because RunCheckedEdit calls the lambda before
  // returning and does not keep it.
  model::Model& model = context.document.GetModel();
  // The check runs first, as an argument, and the edit waits inside the lambda until the check has
  // given true. For a check that gives false, the result is success and the edit is never called.
  // The check must return the expected<bool, DocumentError> that RunCheckedEdit takes. An edit
  // that needs recording has to call RunCheckedEdit directly, since false is fixed here.
  return RunCheckedEdit(check(model, action), context, host, false, [&] { return edit(model, action); });
}

// The overloads differ only in the action type, so that type alone picks the handler at compile
// time and one generic call can reach them all. A new action type needs an overload with this same
// parameter order, declared where that call is compiled.
Result Handle(ActionState& state, const SetPaintColorAction& action, ActionContext& context, EditHost& host);
Result Handle(ActionState& state, const SelectPaintMaterialAction& action, ActionContext& context, EditHost& host);
Result Handle(ActionState& state, const PickPaintMaterialAction& action, ActionContext& context, EditHost& host);
Result Handle(ActionState& state, const EditMaterialColorAction& action, ActionContext& context, EditHost& host);
Result Handle(ActionState& state, const EditMaterialTextureAction& action, ActionContext& context, EditHost& host);
Result Handle(ActionState& state, const EditMaterialFinishAction& action, ActionContext& context, EditHost& host);
Result Handle(ActionState& state, const EditMaterialMapAction& action, ActionContext& context, EditHost& host);
Result Handle(ActionState& state, const RenameMaterialAction& action, ActionContext& context, EditHost& host);
Result Handle(ActionState& state, const DeleteMaterialAction& action, ActionContext& context, EditHost& host);
Result Handle(ActionState& state, const RemoveUnusedMaterialsAction& action, ActionContext& context, EditHost& host);
Result Handle(ActionState& state, const CreateMaterialAction& action, ActionContext& context, EditHost& host);
Result Handle(ActionState& state, const ResetTexturePositionAction& action, ActionContext& context, EditHost& host);

Result Handle(ActionState& state, const SetUnitSettingsAction& action, ActionContext& context, EditHost& host);
// The history position also decides whether the document counts as modified: Document::IsModified
// compares it with the position at the last save. Saved at position 7, edited to 8 and brought
// back to 7, the document is unmodified again.
Result Handle(ActionState& state, const UndoAction& action, ActionContext& context, EditHost& host);
Result Handle(ActionState& state, const RedoAction& action, ActionContext& context, EditHost& host);

// EditHost::GetHiddenDisplay tells a handler whether the view shows hidden geometry and hidden
// objects, two separate flags, without giving it the view itself.
Result Handle(ActionState& state, const HideSelectionAction& action, ActionContext& context, EditHost& host);
Result Handle(ActionState& state, const UnhideAction& action, ActionContext& context, EditHost& host);
Result Handle(ActionState& state, const SetHiddenAction& action, ActionContext& context, EditHost& host);

// EditHost::PasteSnapshot takes a clipboard entry, so a handler can ask for a paste without
// holding the tool manager, which belongs to the session.
Result Handle(ActionState& state, const CopyAction& action, ActionContext& context, EditHost& host);
Result Handle(ActionState& state, const CutAction& action, ActionContext& context, EditHost& host);
Result Handle(ActionState& state, const PasteAction& action, ActionContext& context, EditHost& host);
Result Handle(ActionState& state, const PasteInPlaceAction& action, ActionContext& context, EditHost& host);
Result Handle(ActionState& state, const DeleteSelectionAction& action, ActionContext& context, EditHost& host);
// Whether guides are shown is view state, not model state; a handler can read it through
// EditHost::ShowsGuides.
Result Handle(ActionState& state, const DeleteGuidesAction& action, ActionContext& context, EditHost& host);

Result Handle(ActionState& state, const ClearSelectionAction& action, ActionContext& context, EditHost& host);
Result Handle(ActionState& state, const SelectAllAction& action, ActionContext& context, EditHost& host);
Result Handle(ActionState& state, const InvertSelectionAction& action, ActionContext& context, EditHost& host);
Result Handle(ActionState& state, const SelectRelatedAction& action, ActionContext& context, EditHost& host);
Result Handle(ActionState& state, const ChangeComponentAxesAction& action, ActionContext& context, EditHost& host);

Result Handle(ActionState& state, const RenameAction& action, ActionContext& context, EditHost& host);
Result Handle(ActionState& state, const SetFacingCameraAction& action, ActionContext& context, EditHost& host);
Result Handle(ActionState& state, const SetAnnotationTextAction& action, ActionContext& context, EditHost& host);
Result Handle(ActionState& state, const SetTextStyleAction& action, ActionContext& context, EditHost& host);

Result Handle(ActionState& state, const AddLayerAction& action, ActionContext& context, EditHost& host);
Result Handle(ActionState& state, const RenameLayerAction& action, ActionContext& context, EditHost& host);
Result Handle(ActionState& state, const SetLayerColorAction& action, ActionContext& context, EditHost& host);
Result Handle(ActionState& state, const SetLayerVisibleAction& action, ActionContext& context, EditHost& host);
Result Handle(ActionState& state, const DeleteLayerAction& action, ActionContext& context, EditHost& host);
Result Handle(ActionState& state, const SetSelectionLayerAction& action, ActionContext& context, EditHost& host);

// Commits an edited scene list under `name` unless it equals the model's list.
Result CommitSceneEdit(std::expected<std::vector<model::Scene>, document::DocumentError> edited, std::string_view name,
                       ActionContext& context, EditHost& host);
// CommitSceneEdit takes the edited list as an expected, so a scene edit can pass on either its
// changed copy of the list or the error that stopped it, with no separate error branch.
Result Handle(ActionState& state, const RenameSceneAction& action, ActionContext& context, EditHost& host);
Result Handle(ActionState& state, const DeleteSceneAction& action, ActionContext& context, EditHost& host);
Result Handle(ActionState& state, const MoveSceneAction& action, ActionContext& context, EditHost& host);
Result Handle(ActionState& state, const SetSceneSavesLayersAction& action, ActionContext& context, EditHost& host);
Result Handle(ActionState& state, const SetSceneTransitionAction& action, ActionContext& context, EditHost& host);

Result Handle(ActionState& state, const MakeGroupAction& action, ActionContext& context, EditHost& host);
Result Handle(ActionState& state, const ExplodeSelectionAction& action, ActionContext& context, EditHost& host);
Result Handle(ActionState& state, const MakeUniqueAction& action, ActionContext& context, EditHost& host);
// ActionState outlives a single action, and the component request it holds is cleared through
// ReplacementHost::ClearComponentRequest, so that a request need not outlast the document it was
// made for.
Result Handle(ActionState& state, const RequestMakeComponentAction& action, ActionContext& context, EditHost& host);
Result Handle(ActionState& state, const CancelMakeComponentAction& action, ActionContext& context, EditHost& host);
Result Handle(ActionState& state, const MakeComponentAction& action, ActionContext& context, EditHost& host);

Result Handle(ActionState& state, const MakeFacesAction& action, ActionContext& context, EditHost& host);
Result Handle(ActionState& state, const DivideEdgesAction& action, ActionContext& context, EditHost& host);
Result Handle(ActionState& state, const SoftenEdgesAction& action, ActionContext& context, EditHost& host);
Result Handle(ActionState& state, const SetEdgesSoftAction& action, ActionContext& context, EditHost& host);

Result Handle(ActionState& state, const Place3dTextAction& action, ActionContext& context, EditHost& host);
Result Handle(ActionState& state, const Edit3dTextAction& action, ActionContext& context, EditHost& host);

Result Handle(ActionState& state, const IntersectFacesAction& action, ActionContext& context, EditHost& host);
Result Handle(ActionState& state, const CombineSolidsAction& action, ActionContext& context, EditHost& host);

// The section plane handlers have a shorter parameter list, so these adapters give them the common
// shape. They are inline because the header defines them, and several source files may include it.
inline Result Handle(ActionState&, const ToggleSectionCutAction&, ActionContext& context, EditHost& host) {
  return HandleToggleSectionCut(context, host);
}
inline Result Handle(ActionState&, const ReverseSectionPlaneAction&, ActionContext& context, EditHost& host) {
  return HandleReverseSectionPlane(context, host);
}
// Unlike the two adapters above, this one passes its action on, as the first argument, because the
// handler needs the values in it.
inline Result Handle(ActionState&, const SetSectionSymbolAction& action, ActionContext& context, EditHost& host) {
  return HandleSetSectionSymbol(action, context, host);
}

}  // namespace application::detail
