// The scene list and transition actions that need no view: each edits a copy of the list and commits it under the
// action's name, and an edit that changes nothing leaves the history alone.
#include "application/scenes/SceneEdits.h"
#include "detail/ActionHandlers.h"
#include "model/Model.h"

namespace application::detail {
namespace {

template <typename Commit>
Result CommitIfChanged(bool changed, ActionContext& context, EditHost& host, Commit&& commit) {
  // An unchanged value counts as success and returns before the tool is cancelled, so choosing the
  // transition that is already set does not interrupt a gesture.
  if (!changed) return {};
  // Cancelled before commit() is called; the commit is passed as a callable precisely so that it
  // runs after this line and not while the arguments are evaluated.
  host.CancelActiveTool(tools::CancelReason::kHistory);
  return RunEdit(host, context.outcome, commit(), false);
}

}  // namespace

// Takes the outcome of an edit already made on a copy of the list. It sits outside the unnamed
// namespace, so other sources that declare it can commit their scene edits the same way.
Result CommitSceneEdit(SceneListEdit edited, std::string_view name, ActionContext& context, EditHost& host) {
  model::Model& model = context.document.GetModel();
  // Must come before the comparison below, which reads the list and is only valid when the edit
  // succeeded.
  if (!edited) return std::unexpected(std::move(edited.error()));
  // The comparison is evaluated before the call, while the list is still whole. The lambda then
  // moves the list out, so it may run only once.
  return CommitIfChanged(*edited != model.GetScenes(), context, host,
                         [&] { return CommitSceneList(model, name, std::move(*edited)); });
}

namespace {

// Returns a reference into the model, not a copy. The callers use it to build the edited list
// before anything is committed.
const SceneList& ScenesOf(const ActionContext& context) {
  return context.document.GetModel().GetScenes();
}

}  // namespace

Result Handle(ActionState&, const RenameSceneAction& action, ActionContext& context, EditHost& host) {
  return CommitSceneEdit(RenameSceneInList(ScenesOf(context), action.scene, action.name), "Rename scene", context,
                         host);
}

Result Handle(ActionState&, const DeleteSceneAction& action, ActionContext& context, EditHost& host) {
  return CommitSceneEdit(DeleteSceneFromList(ScenesOf(context), action.scene), "Delete scene", context, host);
}

Result Handle(ActionState&, const MoveSceneAction& action, ActionContext& context, EditHost& host) {
  return CommitSceneEdit(MoveSceneInList(ScenesOf(context), action.scene, action.to), "Move scene", context, host);
}

Result Handle(ActionState&, const SetSceneSavesLayersAction& action, ActionContext& context, EditHost& host) {
  model::Model& model = context.document.GetModel();
  // The layers hidden at this moment are gathered here and passed along, because the list helper
  // sees only the scenes and not the model's layers. The label follows the direction of the
  // switch.
  return CommitSceneEdit(
      SetSceneSavesLayersInList(ScenesOf(context), action.scene, action.saves_layers, HiddenLayerIds(model)),
      action.saves_layers ? "Save scene layers" : "Stop saving scene layers", context, host);
}

Result Handle(ActionState&, const SetSceneTransitionAction& action, ActionContext& context, EditHost& host) {
  model::Model& model = context.document.GetModel();
  // The transition is held apart from the scene list, so it is compared and committed on its own
  // and does not go through CommitSceneEdit.
  return CommitIfChanged(action.transition != model.GetSceneTransition(), context, host,
                         [&] { return CommitSceneTransition(model, action.transition); });
}

}  // namespace application::detail
