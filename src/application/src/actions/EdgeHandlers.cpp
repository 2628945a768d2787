// Edge commands on the selection: make faces, divide, soften by angle and set the soft and smooth flags.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "application/edits/EdgeEdits.h"
#include "application/edits/EditChecks.h"
#include "application/edits/SoftenEdits.h"
#include "detail/ActionHandlers.h"
#include "model/Model.h"

namespace application::detail {

namespace {

// Runs `edit` over a copy of the selected elements when some edge is selected.
template <typename Edit>
Result EditSelectedEdges(ActionContext& context, EditHost& host, bool record_change, Edit edit) {
  tools::EditContext& edit_context = context.document.context;
  const std::vector<model::DrawingElement> elements = edit_context.selection.GetElements();
  return RunCheckedEdit(CanMakeFaces(edit_context), context, host, record_change,
                        [&] { return edit(context.document.GetModel(), edit_context, elements); });
}

// The revision a soften edit may amend: the last one's, while nothing else changed the model and the selection
// is the same.
std::optional<uint64_t> SoftenAmendTarget(const std::optional<SoftenKey>& key, const model::Model& model,
                                          const std::vector<model::DrawingElement>& elements) {
  if (!key || key->serial != model.GetSerial() || key->revision != model.GetRevision() || key->elements != elements) {
    return std::nullopt;
  }
  return key->revision;
}

}  // namespace

Result Handle(ActionState&, const MakeFacesAction&, ActionContext& context, EditHost& host) {
  return EditSelectedEdges(context, host, true, MakeFacesFromSelection);
}

Result Handle(ActionState&, const DivideEdgesAction& action, ActionContext& context, EditHost& host) {
  return EditSelectedEdges(
      context, host, true,
      [&](model::Model& model, tools::EditContext& edit_context, const std::vector<model::DrawingElement>& elements) {
        return DivideSelectedEdges(model, edit_context, elements, action.segments);
      });
}

Result Handle(ActionState& state, const SoftenEdgesAction& action, ActionContext& context, EditHost& host) {
  model::Model& model = context.document.GetModel();
  std::vector<model::DrawingElement> elements = context.document.context.selection.GetElements();
  const std::optional<uint64_t> amend_revision = SoftenAmendTarget(state.soften_key, model, elements);
  const uint64_t revision_before = model.GetRevision();
  state.soften_key.reset();

  Result result = CheckSoftenAngle(action.angle);
  if (result) {
    result = EditSelectedEdges(
        context, host, false,
        [&](model::Model&, tools::EditContext& edit_context, const std::vector<model::DrawingElement>& copied) {
          return SoftenSelectedEdges(model, edit_context.path.GetEntities(), copied, action, amend_revision);
        });
  }
  // A slider drag goes on amending while each of its steps succeeds.
  if (result && (amend_revision || model.GetRevision() != revision_before)) {
    state.soften_key = SoftenKey{model.GetSerial(), model.GetRevision(), std::move(elements)};
  }
  return result;
}

Result Handle(ActionState&, const SetEdgesSoftAction& action, ActionContext& context, EditHost& host) {
  return EditSelectedEdges(
      context, host, false,
      [&](model::Model& model, tools::EditContext&, const std::vector<model::DrawingElement>& elements) {
        return SetSelectedEdgesSoft(model, elements, action);
      });
}

}  // namespace application::detail
