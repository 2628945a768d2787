// Hiding and unhiding.
#include <utility>

#include "application/edits/Visibility.h"
#include "detail/ActionHandlers.h"

namespace application::detail {

namespace {

// The shared tail of the three handlers below, which differ only in how they find their target. A
// target that could not be found returns its error before anything is touched.
Result ApplyVisibilityStep(std::expected<VisibilityTarget, document::DocumentError> target, ActionContext& context,
                           EditHost& host) {
  if (!target) return std::unexpected(std::move(target.error()));
  // Has to run before the emptiness test below, which must see only what is still left to change.
  DropUnchangedVisibility(*target);
  return RunCheckedEdit(!target->elements.empty(), context, host, false, [&] {
    return ApplyVisibility(context.document.GetModel(), context.document.hide_records, *target);
  });
}

}  // namespace

Result Handle(ActionState&, const HideSelectionAction&, ActionContext& context, EditHost& host) {
  return ApplyVisibilityStep(HideSelectionTarget(context.document.context), context, host);
}

Result Handle(ActionState&, const UnhideAction& action, ActionContext& context, EditHost& host) {
  OpenDocumentState& document = context.document;
  return ApplyVisibilityStep(
      UnhideTarget(document.GetModel(), document.context, document.hide_records, static_cast<UnhideKind>(action.scope)),
      context, host);
}

// The element and the wanted state come from the action, so unlike the two handlers above this one
// needs no selection.
Result Handle(ActionState&, const SetHiddenAction& action, ActionContext& context, EditHost& host) {
  return ApplyVisibilityStep(SetHiddenTarget(context.document.GetModel(), action.element, action.hidden), context,
                             host);
}

}  // namespace application::detail
