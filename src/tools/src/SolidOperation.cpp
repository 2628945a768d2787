#include "tools/SolidOperation.h"

#include <cctype>

#include "model/SolidBooleans.h"

namespace tools {
namespace {

using Elements = std::vector<model::DrawingElement>;
using Made = std::expected<Elements, model::ModelError>;

template <typename Group>
Made One(std::expected<Group, model::ModelError> made) {
  if (!made) return std::unexpected(std::move(made.error()));
  return Elements{*made};
}

Made Intersection(const model::Entities& context, const model::ModelOperation& model_operation,
                  std::span<const model::DrawingElement> operands) {
  model::DrawingElement result = operands.front();
  for (const model::DrawingElement& next : operands.subspan(1)) {
    auto made =
        model::IntersectOrSubtractSolids(context, model_operation, result, next, model::SolidBooleanMode::kIntersect);
    if (!made) return std::unexpected(std::move(made.error()));
    result = *made;
  }
  return Elements{result};
}

}  // namespace

std::string SolidProblemSentence(std::string_view reason) {
  std::string sentence(reason);
  if (!sentence.empty()) sentence.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[0])));
  sentence += '.';
  return sentence;
}

std::expected<std::vector<model::DrawingElement>, model::ModelError> RunSolidOperation(
    const model::Entities& context, const model::ModelOperation& model_operation, SolidOperation operation,
    std::span<const model::DrawingElement> operands) {
  const size_t needed = operation == SolidOperation::kOuterShell ? 1 : 2;
  if (operands.size() < needed) {
    return std::unexpected(model::ModelError(model::ModelError::kInvalidArgument, "too few solids"));
  }
  switch (operation) {
    case SolidOperation::kUnion:
      return One(model::UnionSolids(context, model_operation, operands));
    case SolidOperation::kSubtract:
      return One(model::IntersectOrSubtractSolids(context, model_operation, operands[1], operands[0],
                                                  model::SolidBooleanMode::kSubtract));
    case SolidOperation::kIntersect:
      return Intersection(context, model_operation, operands);
    case SolidOperation::kTrim: {
      auto trimmed = model::TrimSolids(context, model_operation, operands[1], operands[0]);
      if (!trimmed) return std::unexpected(std::move(trimmed.error()));
      return *trimmed ? Elements{**trimmed} : Elements{};
    }
    case SolidOperation::kSplit: {
      auto pieces = model::SplitSolids(context, model_operation, operands[0], operands[1]);
      if (!pieces) return std::unexpected(std::move(pieces.error()));
      return Elements(pieces->begin(), pieces->end());
    }
    case SolidOperation::kOuterShell:
      return One(model::OuterShell(context, model_operation, operands));
  }
  return std::unexpected(model::ModelError(model::ModelError::kInvalidArgument, "unknown solid operation"));
}

}  // namespace tools
