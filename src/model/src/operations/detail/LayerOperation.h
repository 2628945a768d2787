// The first steps of every layer handle edit.
#pragma once

#include <expected>
#include <memory>

#include "model/Layer.h"
#include "model/ModelError.h"
#include "model/ModelOperation.h"

namespace model::detail {

class ModelState;

// The layer's model locked for the operation (code 4 "invalid layer operation" otherwise), once the handle is
// known to name a live layer (code 0 "invalid layer" otherwise).
[[nodiscard]] std::expected<std::shared_ptr<ModelState>, ModelError> CheckLayerOperation(
    const Layer& layer, const ModelOperation& operation);

}  // namespace model::detail
