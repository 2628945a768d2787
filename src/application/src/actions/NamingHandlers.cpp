// Names of containers and section planes, facing the camera, and the text and style of annotations.
#include "application/edits/AnnotationEdits.h"
#include "application/edits/NamingEdits.h"
#include "detail/ActionHandlers.h"

namespace application::detail {

// As with the other handlers here, the check and the edit receive the same action, so both must
// read its target and value alike.
Result Handle(ActionState&, const RenameAction& action, ActionContext& context, EditHost& host) {
  return CheckAndEdit(action, context, host, CheckRename, RenameEntity);
}

Result Handle(ActionState&, const SetFacingCameraAction& action, ActionContext& context, EditHost& host) {
  return CheckAndEdit(action, context, host, CheckFacingCamera, SetFacingCamera);
}

// The text goes to its check and its edit unaltered; any limit on it has to be enforced in
// CheckAnnotationText.
Result Handle(ActionState&, const SetAnnotationTextAction& action, ActionContext& context, EditHost& host) {
  return CheckAndEdit(action, context, host, CheckAnnotationText, SetAnnotationText);
}

// Style changes have their own check, separate from the one for an annotation's text.
Result Handle(ActionState&, const SetTextStyleAction& action, ActionContext& context, EditHost& host) {
  return CheckAndEdit(action, context, host, CheckTextStyle, ApplyTextStyle);
}

}  // namespace application::detail
