// The material a new edge is drawn with, checked against the model the edge goes into.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>

#include "model/Id.h"
#include "model/Material.h"
#include "model/ModelError.h"

namespace model::detail {

class ModelState;

// The material's id in `state`, or none for no material; refused when it belongs to another model or is deleted.
[[nodiscard]] std::expected<std::optional<EntityId>, ModelError> EdgeMaterialIn(
    const ModelState& state, uint64_t context, const std::optional<Material>& material);

}  // namespace model::detail
