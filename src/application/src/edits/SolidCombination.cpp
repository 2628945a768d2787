// Combining the selected solids with the menu's solid operations, refusing selections that are not solids.
#include "application/edits/SolidCombination.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "detail/ModelEdits.h"
#include "model/Solids.h"
#include "tools/SolidOperation.h"

namespace application {
namespace {

// Tells whether the selected elements can all act as solid operands and runs the chosen solid
// operation on them. FirstNonSolidReason answers the first question from a one-entry cache keyed
// by model serial, revision and element ids. CombineSolids does the work inside one model
// operation and replaces the selection only after the commit succeeded. Two small helpers turn
// operation numbers into a valid range and into tool kinds.
struct ProblemKey {
  uint64_t serial = 0;
  uint64_t revision = 0;
  std::vector<uint64_t> ids;
  friend bool operator==(const ProblemKey&, const ProblemKey&) = default;
};

// Holds one answer at a time. An empty key marks that nothing was computed yet, while an empty
// problem beside a set key means every operand passed.
struct ProblemCache {
  std::optional<ProblemKey> key;
  std::optional<std::string> problem;
};

std::optional<std::string> FindNonSolidReason(std::span<const model::DrawingElement> elements) {
  for (const model::DrawingElement& element : elements) {
    if (std::optional<std::string> reason = model::CheckSolidOperand(element)) {
      return tools::SolidProblemSentence(*reason);
    }
  }
  return std::nullopt;
}

}  // namespace

uint32_t NormalizeSolidOperation(uint32_t operation) {
  return operation >= 1 && operation <= 5 ? operation : 0;
}

// Relies on the solid tool kinds following kUnion in the same order as the operation numbers: 0
// gives kUnion itself, 5 the fifth kind after it, and 6 gives kNone.
tools::ToolKind ToolKindForSolidOperation(uint32_t operation) {
  if (operation > 5) return tools::ToolKind::kNone;
  return static_cast<tools::ToolKind>(static_cast<uint32_t>(tools::ToolKind::kUnion) + operation);
}

std::optional<std::string> FirstNonSolidReason(const model::Model& model, const tools::EditContext& context) {
  static ProblemCache cache;
  const std::vector<model::DrawingElement>& elements = context.selection.GetElements();
  ProblemKey key{model.GetSerial(), model.GetRevision(), {}};
  key.ids.reserve(elements.size());
  for (const model::DrawingElement& element : elements) key.ids.push_back(element.GetId().GetValue());
  // An empty cached key differs from any real key, so the first call computes. The ids keep their
  // selection order, so the same elements in another order are checked again.
  if (cache.key != key) {
    cache.problem = FindNonSolidReason(elements);
    cache.key = std::move(key);
  }
  return cache.problem;
}

document::DocumentError CombineSolidsError(SolidOperation operation, const model::ModelError& error) {
  return detail::Failed("Could not " + std::string(tools::SolidOperationName(operation)) + ": " + error.message);
}

std::expected<void, document::DocumentError> CombineSolids(model::Model& model, tools::EditContext& context,
                                                           std::span<const model::DrawingElement> elements,
                                                           SolidOperation operation) {
  const std::string name(tools::SolidOperationName(operation));
  if (!FitsSolidOperation(elements, operation)) {
    return std::unexpected(detail::Failed(name + " needs a different number of solid groups or components."));
  }
  auto model_operation = model.BeginOperation(name);
  if (!model_operation) return std::unexpected(CombineSolidsError(operation, model_operation.error()));
  auto made = tools::RunSolidOperation(context.path.GetEntities(), *model_operation, operation, elements);
  if (!made) return std::unexpected(CombineSolidsError(operation, made.error()));
  // The new selection is built aside, so a failure here or in the commit leaves context.selection
  // as it was.
  tools::Selection selection(context.path);
  if (auto selected = selection.Apply(*made, tools::SelectionMode::kReplace); !selected) {
    return std::unexpected(CombineSolidsError(operation, selected.error()));
  }
  if (auto committed = model_operation->Commit(); !committed) {
    return std::unexpected(CombineSolidsError(operation, committed.error()));
  }
  context.selection = std::move(selection);
  return {};
}

}  // namespace application
