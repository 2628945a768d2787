// The paint controls and the material panels: the paint colour and material, material edits and new materials,
// and resetting a face's texture placement.
#include <spdlog/spdlog.h>

#include <optional>

#include "application/materials/MaterialEdits.h"
#include "application/materials/MaterialPropertyEdits.h"
#include "detail/ActionHandlers.h"
#include "model/Model.h"

namespace application::detail {
namespace {

// A slider drag arrives as a stream of edits of one material: a continuous step amends the entry the previous
// step left while nothing else changed the model in between. Every successful step, continuous or not, leaves its
// key for the next one.
template <typename Edit>
Result RunCoalescedEdit(std::optional<MaterialEditKey>& key, bool continuous, const model::Material& material,
                        const std::expected<bool, document::DocumentError>& check, ActionContext& context,
                        EditHost& host, bool record_change, Edit&& edit) {
  // A failed check or one that finds nothing to do returns before the key is cleared. A drag that
  // passes over the value already set can therefore go on amending the same entry afterwards.
  if (!check) return std::unexpected(check.error());
  if (!*check) return {};
  const model::Model& model = context.document.GetModel();
  std::optional<uint64_t> amend_revision;
  // All three parts must match: material, revision and model serial. Say a first step leaves the
  // model at revision 11 and stores 11; the next continuous step finds 11 and amends it. If some
  // other edit has moved the model to 12 in between, the key no longer matches and a new entry is
  // started.
  if (continuous && key == MaterialEditKey{material.GetId(), model.GetRevision(), model.GetSerial()}) {
    amend_revision = model.GetRevision();
  }
  // Cleared before the edit, so a failed step leaves no key and the next one starts its own entry.
  key.reset();
  Result result = RunCheckedEdit(check, context, host, record_change, [&] { return edit(amend_revision); });
  // The revision is read again here because the edit may have moved it; storing the earlier value
  // would stop the next step from matching.
  if (result) key = MaterialEditKey{material.GetId(), model.GetRevision(), model.GetSerial()};
  return result;
}

}  // namespace

Result Handle(ActionState& state, const SetPaintColorAction& action, ActionContext& context, EditHost& host) {
  // A refused colour returns here, before the tool is touched, so the gesture in progress goes on
  // with the old paint.
  if (auto set = state.paint.SetColor(action.color); !set) return set;
  // The Paint tool's gesture was made with the old paint.
  if (context.current_tool == tools::ToolKind::kPaint) host.CancelActiveTool(tools::CancelReason::kFocusLost);
  return {};
}

Result Handle(ActionState& state, const SelectPaintMaterialAction& action, ActionContext& context, EditHost& host) {
  std::optional<model::Material> material;
  // An action without a material is valid and leaves the optional empty, which passes no material
  // on to the paint. A given one must still resolve in the current model, and is checked before
  // the tool changes so that a stale choice does not switch tools.
  if (action.material) {
    auto live = ResolveMaterial(context.document.GetModel(), *action.material);
    if (!live) return std::unexpected(std::move(live.error()));
    material = std::move(*live);
  }
  Result selected = host.SelectTool(tools::ToolKind::kPaint);
  // Set only once the Paint tool was accepted, so a refused switch keeps the previous paint.
  if (selected) state.paint.SetMaterial(material, std::nullopt);
  return selected;
}

// Only starts the picking tool; the paint state is not changed by this handler.
Result Handle(ActionState&, const PickPaintMaterialAction&, ActionContext&, EditHost& host) {
  return host.SelectTool(tools::ToolKind::kPickMaterial);
}

Result Handle(ActionState& state, const EditMaterialColorAction& action, ActionContext& context, EditHost& host) {
  model::Model& model = context.document.GetModel();
  const auto material = ResolveMaterial(model, action.material);
  if (!material) return std::unexpected(material.error());
  // Colour and finish edits keep separate keys, yet both compare the model's revision. A finish
  // edit made between two colour steps moves the revision, so the second colour step starts a new
  // entry.
  return RunCoalescedEdit(state.color_key, action.continuous, *material,
                          CheckMaterialColorEdit(model, *material, action.color), context, host, true,
                          [&](std::optional<uint64_t> amend_revision) {
                            MaterialEdit edited = EditMaterialColor(model, *material, action.color, amend_revision);
                            // The paint follows only after the material was changed, so a failed
                            // edit cannot leave the paint showing a colour the material does not
                            // have.
                            if (edited) state.paint.FollowMaterialColor(*material, action.color);
                            return edited;
                          });
}

Result Handle(ActionState& state, const EditMaterialTextureAction& action, ActionContext& context, EditHost& host) {
  model::Model& model = context.document.GetModel();
  const auto material = ResolveMaterial(model, action.material);
  if (!material) return std::unexpected(material.error());
  // Not coalesced: no amend revision is passed, so this edit does not join an earlier one as a
  // colour drag does.
  return RunCheckedEdit(CheckMaterialTextureEdit(model, *material, action), context, host, true, [&] {
    MaterialEdit edited = EditMaterialTexture(model, *material, action);
    // The texture action carries a colour too, so the paint has to be kept in step here just as in
    // a colour edit.
    if (edited) state.paint.FollowMaterialColor(*material, action.color);
    return edited;
  });
}

Result Handle(ActionState& state, const EditMaterialFinishAction& action, ActionContext& context, EditHost& host) {
  model::Model& model = context.document.GetModel();
  const auto material = ResolveMaterial(model, action.material);
  if (!material) return std::unexpected(material.error());
  // Uses its own key, and unlike a colour edit has nothing to pass on to the paint.
  return RunCoalescedEdit(state.finish_key, action.continuous, *material,
                          CheckMaterialFinishEdit(model, *material, action), context, host, false,
                          [&](std::optional<uint64_t> amend_revision) {
                            return EditMaterialFinish(model, *material, action, amend_revision);
                          });
}

Result Handle(ActionState&, const EditMaterialMapAction& action, ActionContext& context, EditHost& host) {
  model::Model& model = context.document.GetModel();
  const auto material = ResolveMaterial(model, action.material);
  if (!material) return std::unexpected(material.error());
  // The check gets the same resolved material as the edit, so both act on one target.
  return RunCheckedEdit(CheckMaterialMapEdit(model, *material, action), context, host, true,
                        [&] { return EditMaterialMap(model, *material, action); });
}

Result Handle(ActionState&, const RenameMaterialAction& action, ActionContext& context, EditHost& host) {
  model::Model& model = context.document.GetModel();
  const auto material = ResolveMaterial(model, action.material);
  if (!material) return std::unexpected(material.error());
  // Only the name is passed on, and it is checked against the model before the rename runs.
  return RunCheckedEdit(CheckMaterialRename(model, *material, action.name), context, host, false,
                        [&] { return RenameMaterial(model, *material, action.name); });
}

Result Handle(ActionState&, const DeleteMaterialAction& action, ActionContext& context, EditHost& host) {
  model::Model& model = context.document.GetModel();
  const auto material = ResolveMaterial(model, action.material);
  if (!material) return std::unexpected(material.error());
  // Resolving the material above was the only precondition, so nothing is left to check.
  return RunCheckedEdit(true, context, host, false, [&] { return DeleteMaterial(model, *material); });
}

Result Handle(ActionState&, const RemoveUnusedMaterialsAction&, ActionContext& context, EditHost& host) {
  model::Model& model = context.document.GetModel();
  // With no unused materials the check is false, which keeps an empty removal from being run as an
  // edit.
  return RunCheckedEdit(!model.GetUnusedMaterials().empty(), context, host, false,
                        [&] { return RemoveUnusedMaterials(model); });
}

Result Handle(ActionState& state, const CreateMaterialAction& action, ActionContext& context, EditHost& host) {
  // Checked outside the edit, so bad input is refused before RunCheckedEdit is entered.
  if (auto valid = CheckCreateMaterial(action); !valid) return valid;
  return RunCheckedEdit(true, context, host, true, [&]() -> Result {
    auto created = CreateMaterial(context.document.GetModel(), action);
    if (!created) return std::unexpected(std::move(created.error()));
    // The new material becomes the paint before the tool is selected, so Paint starts with it, and
    // it stays the paint even if the switch below fails.
    state.paint.SetMaterial(*created, std::nullopt);
    // The material exists whatever the tool manager says; the user can still pick Paint by hand.
    if (Result selected = host.SelectTool(tools::ToolKind::kPaint); !selected) {
      spdlog::warn("Created material \"{}\" but could not select Paint: {}", action.name, selected.error().message);
    }
    // Success is returned even after a failed tool switch, which is only logged; an error here
    // would report the finished creation as failed.
    return {};
  });
}

Result Handle(ActionState&, const ResetTexturePositionAction& action, ActionContext& context, EditHost& host) {
  model::Model& model = context.document.GetModel();
  // Kept in a variable because the answer is needed twice, and asking again after the reset could
  // give a different one.
  const bool changes = CheckResetTexturePosition(context.document.context, action.face);
  Result result =
      RunCheckedEdit(changes, context, host, false, [&] { return ResetTexturePosition(model, action.face); });
  // Reported by hand, and only when there was a placement to reset and the reset succeeded.
  if (result && changes) context.outcome.changed = true;
  return result;
}

}  // namespace application::detail
