// Selecting what a committed edit made, logging a refusal instead of failing the edit.
#include "detail/CommittedSelection.h"

#include <spdlog/spdlog.h>

namespace tools::detail {

void SelectCommitted(Selection& selection, std::span<const model::DrawingElement> elements,
                     std::string_view operation) {
  auto applied = selection.Apply(elements, SelectionMode::kReplace);
  if (applied) return;
  spdlog::warn("{} could not select all it made: {}", operation, applied.error().message);
  selection.Clear();
  for (const model::DrawingElement& element : elements) (void)selection.Add(element);
}

}  // namespace tools::detail
