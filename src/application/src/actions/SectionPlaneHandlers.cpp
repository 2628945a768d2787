// Section-plane handlers: validate, end the tool gesture, run the named edit, then synchronise.
#include "application/actions/SectionPlaneHandlers.h"

#include <optional>

#include "application/document/OpenDocumentState.h"
#include "application/sections/SectionPlanes.h"
#include "detail/ModelEdits.h"

namespace application {
namespace {

using SectionPlaneEdit = document::TaskResult (*)(model::Model&, const model::SectionPlane&);

// Toggle and reverse differ only in the function passed as edit, which must match the
// SectionPlaneEdit signature.
document::TaskResult EditSelectedSectionPlane(ActionContext& context, EditHost& host, SectionPlaneEdit edit) {
  const std::optional<model::SectionPlane> plane = SelectedSectionPlane(context.document.context.selection);
  if (!plane)
    return std::unexpected(document::DocumentError{document::DocumentError::kFailed, "Select one section plane"});
  // The plane was copied out of the selection above, so the edit still has its target if ending
  // the gesture alters the selection.
  host.CancelActiveTool(tools::CancelReason::kHistory);
  return RunEdit(host, context.outcome, edit(context.document.GetModel(), *plane), true);
}

// The live section plane the entity names in `model`.
std::optional<model::SectionPlane> LiveSectionPlaneOf(const model::Model& model, const model::Entity& entity) {
  // A quick test on the entity itself, which saves the model lookup for anything that does not
  // claim to be a section plane.
  if (entity.GetType() != model::EntityType::kSectionPlane) return std::nullopt;
  // The action may name a plane that has since been deleted, so it is looked up again and the type
  // of what was found is tested as well.
  const std::optional<model::Entity> found = detail::FindInModel(model, entity);
  if (!found || found->GetType() != model::EntityType::kSectionPlane) return std::nullopt;
  // Built from the state and id of the entity given, now that the lookup has shown it to be live.
  return model::SectionPlane(entity.GetState(), entity.GetId());
}

}  // namespace

document::TaskResult HandleToggleSectionCut(ActionContext& context, EditHost& host) {
  return EditSelectedSectionPlane(context, host, &ToggleSectionPlaneActive);
}

document::TaskResult HandleReverseSectionPlane(ActionContext& context, EditHost& host) {
  return EditSelectedSectionPlane(context, host, &ReverseSectionPlane);
}

document::TaskResult HandleSetSectionSymbol(const SetSectionSymbolAction& action, ActionContext& context,
                                            EditHost& host) {
  model::Model& model = context.document.GetModel();
  // Works on the plane named by the action, whatever is selected, unlike toggling and reversing.
  const std::optional<model::SectionPlane> plane = LiveSectionPlaneOf(model, action.plane);
  if (!plane)
    return std::unexpected(document::DocumentError{document::DocumentError::kFailed, "Invalid section plane"});
  // Setting the symbol it already has succeeds at once, with no edit and no interrupted gesture.
  if (plane->GetSymbol() == action.symbol) return {};
  host.CancelActiveTool(tools::CancelReason::kHistory);
  return RunEdit(host, context.outcome, SetSectionSymbol(model, *plane, action.symbol), false);
}

}  // namespace application
