// Locking a model for one edit: the operation must be the model's active one.
#pragma once

#include <cstdint>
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
// LockActiveState for an edit in `context`, which must also be a live context of the model (else
// InvalidContextError).
[[nodiscard]] std::expected<std::shared_ptr<ModelState>, ModelError> LockActiveContext(
    const std::weak_ptr<ModelState>& target, const ModelOperation& operation, std::string message, uint64_t context);
// Code 0, "drawing context is invalid", naming the context.
[[nodiscard]] ModelError InvalidContextError(uint64_t context);

}  // namespace model::detail
