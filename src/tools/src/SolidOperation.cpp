// Running the six solid operations on closed solids and describing why a solid was refused.
#include "tools/SolidOperation.h"

#include <cctype>

#include "model/SolidBooleans.h"

namespace tools {
namespace {

using ResultList = std::vector<model::DrawingElement>;
using Results = std::expected<ResultList, model::ModelError>;

// Wraps a single made group in a one-element list, or passes the error on, so that the
// single-result operations share the return type of those that make several.
template <typename Group>
Results OneResult(std::expected<Group, model::ModelError> made) {
  if (!made) return std::unexpected(std::move(made.error()));
  return ResultList{*made};
}

// Folds from the left: for A, B, C it intersects A with B, then that result with C. It needs at
// least one operand for front(). The first failure ends the fold, and ending the model operation
// is left to the caller.
Results IntersectAll(const model::Entities& context, const model::ModelOperation& model_operation,
                     std::span<const model::DrawingElement> operands) {
  model::DrawingElement result = operands.front();
  for (const model::DrawingElement& next : operands.subspan(1)) {
    auto made =
        model::IntersectOrSubtractSolids(context, model_operation, result, next, model::SolidBooleanMode::kIntersect);
    if (!made) return std::unexpected(std::move(made.error()));
    result = *made;
  }
  return ResultList{result};
}

}  // namespace

std::string SolidProblemSentence(std::string_view reason) {
  std::string sentence(reason);
  // The cast to unsigned char is needed because toupper is undefined for negative char values. An
  // empty reason skips this and becomes just a full stop.
  if (!sentence.empty()) sentence.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[0])));
  sentence += '.';
  return sentence;
}

// Union, intersection and outer shell use every operand; subtract, trim and split read the first
// two and ignore the rest. The caller owns model_operation and must commit or abort it.
std::expected<std::vector<model::DrawingElement>, model::ModelError> RunSolidOperation(
    const model::Entities& context, const model::ModelOperation& model_operation, SolidOperation operation,
    std::span<const model::DrawingElement> operands) {
  // This count also guards the operands[1] accesses below; only the outer shell accepts a single
  // solid.
  const size_t needed = operation == SolidOperation::kOuterShell ? 1 : 2;
  if (operands.size() < needed) {
    return std::unexpected(model::ModelError(model::ModelError::kInvalidArgument, "too few solids"));
  }
  switch (operation) {
    case SolidOperation::kUnion:
      return OneResult(model::UnionSolids(context, model_operation, operands));
    case SolidOperation::kSubtract:
      // The operands go in reversed, because the tool asks for the cutting solid first and the
      // solid to cut second. Trim does the same, while split keeps the pick order.
      return OneResult(model::IntersectOrSubtractSolids(context, model_operation, operands[1], operands[0],
                                                        model::SolidBooleanMode::kSubtract));
    case SolidOperation::kIntersect:
      return IntersectAll(context, model_operation, operands);
    case SolidOperation::kTrim: {
      auto trimmed = model::TrimSolids(context, model_operation, operands[1], operands[0]);
      if (!trimmed) return std::unexpected(std::move(trimmed.error()));
      // Two layers are unwrapped: the outer one carries an error, the inner one may hold no group.
      // The latter is a success with an empty list, so callers must not assume a first result.
      return *trimmed ? ResultList{**trimmed} : ResultList{};
    }
    case SolidOperation::kSplit: {
      auto pieces = model::SplitSolids(context, model_operation, operands[0], operands[1]);
      if (!pieces) return std::unexpected(std::move(pieces.error()));
      return ResultList(pieces->begin(), pieces->end());
    }
    case SolidOperation::kOuterShell:
      return OneResult(model::OuterShell(context, model_operation, operands));
  }
  // Reached only when the value matches none of the cases above.
  return std::unexpected(model::ModelError(model::ModelError::kInvalidArgument, "unknown solid operation"));
}

}  // namespace tools
