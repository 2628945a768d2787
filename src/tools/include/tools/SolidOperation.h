// The six operations on closed solids that both the interactive solid tools and the menu's combine action run.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/DrawingElement.h"
#include "model/Entities.h"
#include "model/ModelError.h"
#include "model/ModelOperation.h"

namespace tools {

enum class SolidOperation : int32_t {
  kUnion = 0,
  kSubtract = 1,
  kIntersect = 2,
  kTrim = 3,
  kSplit = 4,
  kOuterShell = 5,
};

// By operation value; the model operation and the undo entry carry these names, as do the tools.
inline constexpr std::array<std::string_view, 6> kSolidOperationNames = {"Union", "Subtract", "Intersect",
                                                                         "Trim",  "Split",    "Outer Shell"};

// What messages call an operation outside the six.
inline constexpr std::string_view kUnknownSolidOperationName = "Combine Solids";

constexpr std::string_view SolidOperationName(SolidOperation operation) {
  const auto index = static_cast<uint32_t>(operation);
  return index < kSolidOperationNames.size() ? kSolidOperationNames[index] : kUnknownSolidOperationName;
}

// The kernel's reason an element is not a solid, as a sentence of the interface: capitalised, with a final period.
std::string SolidProblemSentence(std::string_view reason);

// Runs `operation` in `context` on the operands in pick order: Union and Outer Shell take them all, Intersect folds
// them left to right, Subtract and Trim cut the second with the first, Split parts the first two. Gives what the
// kernel made (nothing when Trim leaves nothing); a failure leaves `model_operation` to be aborted.
[[nodiscard]] std::expected<std::vector<model::DrawingElement>, model::ModelError> RunSolidOperation(
    const model::Entities& context, const model::ModelOperation& model_operation, SolidOperation operation,
    std::span<const model::DrawingElement> operands);

}  // namespace tools
