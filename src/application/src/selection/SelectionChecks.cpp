// Checking that the selection lies in the active editing context before a selection edit.
#include "application/selection/SelectionChecks.h"

#include <algorithm>

#include "detail/HandlerSupport.h"

namespace application {

// Guards selection edits by requiring that the selection's context equals the active editing path
// and that every selected element is still among that path's entities. An empty selection fails
// this test.
bool IsSelectionInActiveContext(const tools::EditContext& context) {
  if (!context.path.IsValid() || context.path.HasLeaf()) return false;
  if (context.selection.GetContext() != context.path) return false;
  const auto& selected = context.selection.GetElements();
  if (selected.empty()) return false;
  const model::Entities entities = context.path.GetEntities();
  return std::ranges::all_of(selected,
                             [&](const model::DrawingElement& element) { return entities.Contains(element); });
}

// Has three outcomes: false for nothing selected, true for a usable selection, and an error for
// one that lies elsewhere.
std::expected<bool, document::DocumentError> CheckSelectionInContext(const tools::EditContext& context) {
  if (context.selection.GetElements().empty()) return false;
  if (IsSelectionInActiveContext(context)) return true;
  return std::unexpected(detail::Failed("Selection is outside the active drawing context"));
}

}  // namespace application
