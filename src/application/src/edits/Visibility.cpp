// Hiding and showing elements for the user, and remembering hides for Unhide Last.
#include "application/edits/Visibility.h"

#include <algorithm>
#include <optional>
#include <ranges>
#include <utility>

#include "application/selection/SelectableElements.h"
#include "application/selection/SelectionChecks.h"
#include "detail/HandlerSupport.h"
#include "model/Model.h"

namespace application {

namespace {

// Works out which elements a hide or unhide command affects and applies the change as one model
// operation. A target builder first pairs elements with the wanted hidden state and their context;
// ApplyVisibility then sets the flags and commits. Committed hides that changed something are
// added to the caller's records, tagged with the history position. Unhide Last later reads those
// records newest first, checking them against the current context and history.
std::unexpected<document::DocumentError> InvalidSelection() {
  return std::unexpected(detail::Failed("Invalid selection"));
}

// Two handles match when their state pointers share ownership and their context values are equal.
// Ownership is compared with owner_before in both directions, so neither ordering before the other
// means the same owner.
bool SameContext(const model::Entities& a, const model::Entities& b) {
  const auto& first = a.GetState();
  const auto& second = b.GetState();
  return !first.owner_before(second) && !second.owner_before(first) && a.GetContext() == b.GetContext();
}

bool IsLiveIn(const model::Entities& context, const model::DrawingElement& element) {
  return element.IsValid() && context.Contains(element);
}

// Walks the records from newest to oldest and returns the first that belongs to this context, is
// still applied in the history and has at least one live element still hidden. With hides A then B
// and B undone, A is returned; if A's elements were since shown again too, the result is empty.
std::vector<model::DrawingElement> LastHidden(const model::Model& model, const model::Entities& context,
                                              std::span<const HideRecord> records) {
  for (const HideRecord& record : std::views::reverse(records)) {
    if (!SameContext(record.context.GetEntities(), context)) continue;
    if (!model.IsHistoryPositionApplied(record.history_token)) continue;
    const bool still_hidden = std::ranges::any_of(record.elements, [&](const model::DrawingElement& element) {
      return IsLiveIn(context, element) && element.IsHidden();
    });
    if (!still_hidden) continue;
    // All live elements of the record are returned, including those already visible;
    // ApplyVisibility skips these.
    std::vector<model::DrawingElement> elements;
    for (const model::DrawingElement& element : record.elements) {
      if (IsLiveIn(context, element)) elements.push_back(element);
    }
    return elements;
  }
  return {};
}

// Over the cap, the oldest undone hide goes first: it can only come back through redo. When every hide still
// stands, the oldest goes.
void Remember(const model::Model& model, std::vector<HideRecord>& records, HideRecord record) {
  records.push_back(std::move(record));
  // Records grow by one per call, so removing a single entry is enough to get back to the cap.
  if (records.size() <= kMaxHideRecords) return;
  auto dropped = std::ranges::find_if(
      records, [&](const HideRecord& kept) { return !model.IsHistoryPositionApplied(kept.history_token); });
  if (dropped == records.end()) dropped = records.begin();
  records.erase(dropped);
}

}  // namespace

// An empty selection is accepted and gives a target with no elements; the context check applies
// only when something is selected.
std::expected<VisibilityTarget, document::DocumentError> HideSelectionTarget(const tools::EditContext& context) {
  const auto& selected = context.selection.GetElements();
  if (!selected.empty() && !IsSelectionInActiveContext(context)) return InvalidSelection();
  return VisibilityTarget{selected, true, context.path};
}

std::expected<VisibilityTarget, document::DocumentError> SetHiddenTarget(const model::Model& model,
                                                                         const model::InstancePath& element,
                                                                         bool hidden) {
  const auto invalid = [] { return std::unexpected(detail::Failed("Invalid visibility target")); };
  if (!element.IsValid() || element.IsRoot()) return invalid();
  // Visibility is tested with hidden geometry and hidden objects revealed, because a target that
  // is to be shown again is itself hidden and would otherwise be refused.
  const model::VisibilityOptions reveal_all{.show_hidden_geometry = true, .show_hidden_objects = true};
  if (!model.IsVisible(element, reveal_all)) return invalid();
  std::optional<model::InstancePath> parent = element.GetParent();
  if (!parent) return invalid();
  // A path with a leaf names that leaf. Without one, the target is the container entered by the
  // last step. Either way the parent path becomes the context in which the change is recorded.
  const model::DrawingElement target = element.HasLeaf() ? *element.GetLeaf() : element.GetSteps().back();
  return VisibilityTarget{{target}, hidden, std::move(*parent)};
}

std::expected<VisibilityTarget, document::DocumentError> UnhideTarget(const model::Model& model,
                                                                      const tools::EditContext& context,
                                                                      std::span<const HideRecord> records,
                                                                      UnhideKind kind) {
  // Only kSelected reads the selection, so the other two kinds work even when the selection
  // belongs to another context.
  if (kind == UnhideKind::kSelected && !context.selection.GetElements().empty() &&
      !IsSelectionInActiveContext(context)) {
    return InvalidSelection();
  }
  return VisibilityTarget{FindUnhideElements(model, context, records, kind), false, context.path};
}

std::vector<model::DrawingElement> FindUnhideElements(const model::Model& model, const tools::EditContext& context,
                                                      std::span<const HideRecord> records, UnhideKind kind) {
  switch (kind) {
    case UnhideKind::kSelected:
      return context.selection.GetElements();
    case UnhideKind::kLast:
      return LastHidden(model, context.path.GetEntities(), records);
    case UnhideKind::kAll:
      return CollectContents(context.path.GetEntities());
  }
  return {};
}

// Removes invalid elements and those already in the wanted state, using the same test as
// ApplyVisibility, so what remains is what applying would change.
void DropUnchangedVisibility(VisibilityTarget& target) {
  std::erase_if(target.elements, [&](const model::DrawingElement& element) {
    return !element.IsValid() || element.IsHidden() == target.hidden;
  });
}

std::expected<void, document::DocumentError> ApplyVisibility(model::Model& model, std::vector<HideRecord>& records,
                                                             const VisibilityTarget& target) {
  auto operation = model.BeginOperation(target.hidden ? "Hide" : "Unhide");
  if (!operation) return std::unexpected(detail::Failed(operation.error()));
  // Collects only the elements whose flag really flips. Of three elements to hide with one hidden
  // already, two are remembered, so Unhide Last does not reveal the one that was hidden earlier.
  std::vector<model::DrawingElement> changed;
  for (const model::DrawingElement& element : target.elements) {
    if (!element.IsValid() || element.IsHidden() == target.hidden) continue;
    if (auto set = element.SetHidden(*operation, target.hidden); !set)
      return std::unexpected(detail::Failed(set.error()));
    changed.push_back(element);
  }
  if (auto committed = operation->Commit(); !committed) return std::unexpected(detail::Failed(committed.error()));
  if (target.hidden && !changed.empty()) {
    // The history position is read after the commit, so the token stands for the state that
    // includes this hide. LastHidden and the cap both depend on that to tell applied hides from
    // undone ones.
    Remember(model, records, {model.GetHistoryPosition(), target.context, std::move(changed)});
  }
  return {};
}

}  // namespace application
