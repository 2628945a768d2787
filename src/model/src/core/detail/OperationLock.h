// Locking a model for one edit: the operation must be the model's active one.
#pragma once

#include <expected>
#include <memory>
#include <string>

#include "model/ModelError.h"
#include "model/ModelOperation.h"

namespace model::detail {

class ModelState;

// A strong reference that keeps the model alive for the edit, or code 4 with `message` when the target's model
// is gone, the operation belongs to another model or is not its active one, or `valid` is false.
[[nodiscard]] std::expected<std::shared_ptr<ModelState>, ModelError> LockActiveState(
    const std::weak_ptr<ModelState>& target, const ModelOperation& operation, std::string message, bool valid);

}  // namespace model::detail
