// Intersect Faces and the solid operations on the selection.
#include <vector>

#include "application/edits/EditChecks.h"
#include "application/edits/FaceIntersection.h"
#include "application/edits/SolidCombination.h"
#include "detail/ActionHandlers.h"

namespace application::detail {

// Takes its elements from the selection and its scope from the action; CanIntersect is evaluated
// before RunCheckedEdit is entered.
Result Handle(ActionState&, const IntersectFacesAction& action, ActionContext& context, EditHost& host) {
  tools::EditContext& edit_context = context.document.context;
  // A copy of the list, so the edit works on the selection as it stood on entry even if the
  // selection changes meanwhile.
  const std::vector<model::DrawingElement> elements = edit_context.selection.GetElements();
  return RunCheckedEdit(CanIntersect(edit_context), context, host, true, [&] {
    return IntersectSelectedFaces(context.document.GetModel(), edit_context, elements, action.scope);
  });
}

Result Handle(ActionState&, const CombineSolidsAction& action, ActionContext& context, EditHost& host) {
  tools::EditContext& edit_context = context.document.context;
  model::Model& model = context.document.GetModel();
  const std::vector<model::DrawingElement> elements = edit_context.selection.GetElements();
  const auto operation = static_cast<SolidOperation>(action.operation);
  EditCheck fits = CanCombineSolids(edit_context, operation);
  // `fits` tells whether the check gave an answer and `*fits` what the answer was. Without an
  // answer the fallback is skipped and the check goes to RunCheckedEdit as it is.
  if (fits && action.tool_fallback) {
    // A selection the operation cannot run on hands the user the interactive tool instead.
    if (!*fits || FirstNonSolidReason(model, edit_context)) {
      // Returns before RunCheckedEdit, so this path combines nothing and its result is that of
      // selecting the tool.
      return host.SelectTool(ToolKindForSolidOperation(NormalizeSolidOperation(action.operation)));
    }
  }
  return RunCheckedEdit(fits, context, host, true,
                        [&] { return CombineSolids(model, edit_context, elements, operation); });
}

}  // namespace application::detail
