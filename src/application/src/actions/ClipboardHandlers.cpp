// Copy, cut, paste, paste in place and the deletions.
#include <string>
#include <utility>
#include <vector>

#include "application/edits/ClipboardEdits.h"
#include "application/selection/SelectionChecks.h"
#include "detail/ActionHandlers.h"
#include "detail/HandlerSupport.h"
#include "model/Guide.h"
#include "model/Model.h"

namespace application::detail {

namespace {

// Shared by cut and delete, which differ only in the label handed to EraseSelection. The elements
// are copied out first, so the erase does not walk the live selection while it changes.
Result DeleteSelectionStep(ActionContext& context, EditHost& host, std::string label) {
  OpenDocumentState& document = context.document;
  const std::vector<model::DrawingElement> elements = document.context.selection.GetElements();
  return RunCheckedEdit(CheckSelectionInContext(document.context), context, host, true, [&] {
    return EraseSelection(document.GetModel(), document.context, elements, std::move(label));
  });
}

// The snapshot is taken before any erase, because a cut removes the very elements it copies. The
// result has two layers: an error is returned as it is, while an empty value means there was
// nothing to copy and ends in success with the old clipboard kept.
Result CopyStep(ActionState& state, bool cut, ActionContext& context, EditHost& host) {
  auto entry = CopySelection(context.document.context);
  if (!entry) return std::unexpected(std::move(entry.error()));
  if (!*entry) return {};
  Result result;
  if (cut) {
    result = DeleteSelectionStep(context, host, "Cut");
    // The erase committed when the model changed, even if the scene then failed to follow: keep what was cut.
    if (!result && !context.outcome.model_changed) return result;
  }
  // Stored only after the erase, so a cut that failed without changing the model leaves the
  // previous clipboard in place.
  state.clipboard = std::move(**entry);
  context.outcome.changed = true;
  // A copy reports a change outside the model only, a cut reports both. After a cut whose erase
  // was committed but whose result is an error, the clipboard and these flags are set and the
  // error is still returned.
  context.outcome.model_changed = cut;
  return result;
}

}  // namespace

Result Handle(ActionState& state, const CopyAction&, ActionContext& context, EditHost& host) {
  return CopyStep(state, false, context, host);
}

Result Handle(ActionState& state, const CutAction&, ActionContext& context, EditHost& host) {
  return CopyStep(state, true, context, host);
}

// With an empty clipboard this succeeds without ending the tool gesture. The entry is not cleared
// after pasting, so the same copy can be pasted again, and a change is reported only when the host
// accepted the snapshot.
Result Handle(ActionState& state, const PasteAction&, ActionContext& context, EditHost& host) {
  if (!state.clipboard) return {};
  host.CancelActiveTool(tools::CancelReason::kFocusLost);
  Result started = host.PasteSnapshot(*state.clipboard);
  if (started) context.outcome.changed = true;
  return started;
}

Result Handle(ActionState& state, const PasteInPlaceAction&, ActionContext& context, EditHost& host) {
  OpenDocumentState& document = context.document;
  // The edit dereferences the clipboard, so it depends on this check to keep it from running when
  // nothing has been copied.
  return RunCheckedEdit(state.clipboard.has_value(), context, host, true, [&] {
    Result pasted = PasteInPlace(document.GetModel(), document.context, *state.clipboard);
    // The copies stay selected for a move; the old tool's result does not matter here.
    if (pasted) static_cast<void>(host.SelectTool(tools::ToolKind::kSelect));
    // The paste's own result is returned even when the Select tool could not be chosen, since the
    // copies are already in the model by then.
    return pasted;
  });
}

Result Handle(ActionState&, const DeleteSelectionAction&, ActionContext& context, EditHost& host) {
  return DeleteSelectionStep(context, host, "Delete selection");
}

Result Handle(ActionState&, const DeleteGuidesAction&, ActionContext& context, EditHost& host) {
  OpenDocumentState& document = context.document;
  // Only guides directly in the entities of the active editing path are collected; guides in other
  // containers stay.
  const model::Entities entities = document.context.path.GetEntities();
  // A separate list, so erasing guides in the loop does not disturb the iteration.
  const std::vector<model::Guide> guides = entities.GetGuides();
  return RunCheckedEdit(!guides.empty(), context, host, true, [&]() -> Result {
    // One operation spans the whole loop: with three guides there are three erase calls but a
    // single commit. A failed erase returns before the commit is reached.
    auto operation = document.GetModel().BeginOperation("Delete guides");
    if (!operation) return std::unexpected(Failed(operation.error()));
    for (const model::Guide& guide : guides) {
      // EraseElements takes a range of drawing elements, so each guide is wrapped in an array of
      // one.
      const model::DrawingElement one[] = {guide};
      if (auto erased = entities.EraseElements(*operation, one); !erased)
        return std::unexpected(Failed(erased.error()));
    }
    return AsTaskResult(operation->Commit());
  });
}

}  // namespace application::detail
