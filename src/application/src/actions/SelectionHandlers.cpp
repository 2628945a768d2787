// Selection changes, which end the tool gesture as a loss of focus and leave the model alone, and Change Axes.
#include <span>
#include <unordered_set>
#include <vector>

#include "application/selection/SelectableElements.h"
#include "application/selection/SelectionQueries.h"
#include "detail/ActionHandlers.h"
#include "detail/HandlerSupport.h"
#include "model/EntityType.h"
#include "model/IdHash.h"

namespace application::detail {

namespace {

// The elements are read after the tool is cancelled, so a caller must pass a list of its own and
// not a view of the live selection, which cancelling might change.
Result ReplaceSelection(ActionContext& context, EditHost& host, std::span<const model::DrawingElement> elements) {
  host.CancelActiveTool(tools::CancelReason::kFocusLost);
  auto applied = context.document.context.selection.Apply(elements, tools::SelectionMode::kReplace);
  if (!applied) return std::unexpected(Failed(applied.error()));
  return {};
}

// Limited to the entities of the active editing path, and guides count only while the host shows
// them.
std::vector<model::DrawingElement> Selectable(ActionContext& context, const EditHost& host) {
  return CollectSelectable(context.document.context.path.GetEntities(), host.ShowsGuides());
}

}  // namespace

Result Handle(ActionState&, const ClearSelectionAction&, ActionContext& context, EditHost& host) {
  tools::Selection& selection = context.document.context.selection;
  // Clearing an empty selection does nothing, so the tool keeps its gesture.
  if (selection.GetElements().empty()) return {};
  host.CancelActiveTool(tools::CancelReason::kFocusLost);
  selection.Clear();
  return {};
}

Result Handle(ActionState&, const SelectAllAction&, ActionContext& context, EditHost& host) {
  // An empty list is not treated specially here: it replaces the selection with nothing.
  const std::vector<model::DrawingElement> elements = Selectable(context, host);
  Result replaced = ReplaceSelection(context, host, elements);
  if (replaced) context.outcome.changed = true;
  return replaced;
}

Result Handle(ActionState&, const InvertSelectionAction&, ActionContext& context, EditHost& host) {
  // A reference to the live selection, so it is read for the ids and the emptiness test before
  // ReplaceSelection changes it.
  const auto& selected = context.document.context.selection.GetElements();
  std::unordered_set<model::EntityId> selected_ids;
  for (const model::DrawingElement& element : selected) selected_ids.insert(element.GetId());
  std::vector<model::DrawingElement> inverted = Selectable(context, host);
  // With elements 1, 2 and 3 selectable and 2 selected, 1 and 3 remain. A selected element that is
  // not selectable at present, such as a guide while guides are hidden, is simply dropped.
  std::erase_if(inverted, [&](const model::DrawingElement& element) { return selected_ids.contains(element.GetId()); });
  // Both must be empty to skip the change. When everything was selected the inverted list is empty
  // too, but the selection still has to be replaced to clear it.
  if (inverted.empty() && selected.empty()) return {};
  return ReplaceSelection(context, host, inverted);
}

Result Handle(ActionState&, const SelectRelatedAction& action, ActionContext& context, EditHost& host) {
  // The cast is by number, so the action's relation values and RelatedKind must stay in step when
  // either one is extended.
  const std::vector<model::Entity> related =
      SelectRelated(context.document.context, static_cast<RelatedKind>(action.relation), host.GetHiddenDisplay());
  // Finding nothing related keeps the present selection instead of clearing it.
  if (related.empty()) return {};
  std::vector<model::DrawingElement> elements;
  for (const model::Entity& entity : related) {
    // Related entities that are not drawing elements cannot be selected and are left out.
    if (auto element = entity.AsDrawingElement()) elements.push_back(*element);
  }
  return ReplaceSelection(context, host, elements);
}

Result Handle(ActionState&, const ChangeComponentAxesAction&, ActionContext& context, EditHost& host) {
  const auto& selected = context.document.context.selection.GetElements();
  // The order matters: the count is tested first so that front() is not called on an empty
  // selection, and validity before the type is read.
  if (selected.size() != 1 || !selected.front().IsValid() ||
      selected.front().GetType() != model::EntityType::kComponentInstance) {
    return std::unexpected(Failed("Select one component to change its axes"));
  }
  // The handler only starts the tool; no model edit is run here.
  return host.SelectTool(tools::ToolKind::kChangeAxes);
}

}  // namespace application::detail
