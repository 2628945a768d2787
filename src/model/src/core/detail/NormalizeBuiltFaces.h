// The face normalisation a newly built model gets before it is finished.
#pragma once

#include <expected>

#include "model/ModelError.h"

namespace model::detail {

class ModelState;

// Validates the built model without testing holes against each other and returns its first error. Normalising
// the holes themselves (merging and re-nesting them) is the topology code's; until it is there the faces are kept
// as they were built.
[[nodiscard]] std::expected<void, ModelError> NormalizeBuiltFaces(ModelState& state);

}  // namespace model::detail
