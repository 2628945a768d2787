// One solid boolean evaluated into a target context: the operands' faces copied in, cut against each other, sorted
// for the mode, turned outward and tidied, and accepted only as a closed solid.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>

#include "foundation/cgmath/Affine3.h"
#include "model/Entities.h"
#include "model/Id.h"
#include "model/ModelError.h"
#include "model/ModelOperation.h"
#include "model/SolidBooleans.h"
#include "solids/detail/OperandShells.h"

namespace model::detail {

class ModelState;
class MutationWriter;

// The one or two operands of an evaluation.
struct SolidOperands {
  uint64_t count = 0;
  std::array<std::optional<Entities>, 2> entities;
  // From each operand's definition into the target's coordinates.
  std::array<cgmath::Affine3<double>, 2> transformation;
  // The paint and layer that pasted faces and edges without their own receive.
  std::array<std::optional<EntityId>, 2> material;
  std::array<std::optional<EntityId>, 2> layer;
  std::array<OperandShell, 2> shell;
};

inline constexpr const char* kNotClosedResult =
    "the result would not be a closed solid; faces that are not quite flat or nearly coincide, as in some imported "
    "models, can cause this";

// True when the target now holds a non-empty closed solid, false when no face is left. Writes through the caller's
// scope (`writer`), which is left to roll back on an error; the target may be an operand's own context.
[[nodiscard]] std::expected<bool, ModelError> EvaluateSolidBoolean(const std::shared_ptr<ModelState>& state,
                                                                   const ModelOperation& operation,
                                                                   MutationWriter& writer, const Entities& target,
                                                                   const SolidOperands& operands,
                                                                   SolidBooleanMode mode);

}  // namespace model::detail
