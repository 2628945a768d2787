// One solid boolean evaluated into a target context: the operands' faces copied in, cut against each other, sorted
// for the mode, turned outward and tidied, and accepted only as a closed solid.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <vector>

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

// The operands of an evaluation: one or two, or any number for a union.
struct SolidOperands {
  uint64_t count = 0;
  std::vector<std::optional<Entities>> entities;
  // From each operand's definition into the target's coordinates.
  std::vector<cgmath::Affine3<double>> transformation;
  // The paint and layer that pasted faces and edges without their own receive.
  std::vector<std::optional<EntityId>> material;
  std::vector<std::optional<EntityId>> layer;
  std::vector<OperandShell> shell;

  void Resize(size_t n) {
    count = n;
    entities.resize(n);
    transformation.resize(n);
    material.resize(n);
    layer.resize(n);
    shell.resize(n);
  }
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
