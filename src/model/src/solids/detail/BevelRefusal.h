// The planner's refusals: code 1 errors with capitalised sentences, naming an entity only for the limit checks.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <utility>
#include <vector>

#include "model/ModelError.h"

namespace model::detail {

[[nodiscard]] inline std::unexpected<ModelError> RefuseBevel(std::string message, std::vector<uint64_t> ids = {}) {
  return std::unexpected(ModelError::Geometry(std::move(message), std::move(ids)));
}

[[nodiscard]] inline std::unexpected<ModelError> RefuseBevelCorner() {
  return RefuseBevel("Bevel does not support this corner.");
}

}  // namespace model::detail
