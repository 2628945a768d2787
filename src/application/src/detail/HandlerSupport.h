// What the action handlers share: their errors and the model-operation pattern.
#pragma once

#include <expected>
#include <string>
#include <utility>

#include "application/document/DocumentError.h"
#include "model/ModelError.h"

namespace application::detail {

// A refused or failed edit (code 5).
inline document::DocumentError Failed(std::string message) {
  return {document::DocumentError::kFailed, std::move(message)};
}

inline document::DocumentError Failed(const model::ModelError& error) {
  return Failed(error.message);
}

// Passes a model result on as a handler result, the model's message unchanged.
template <typename T>
std::expected<void, document::DocumentError> AsTaskResult(const std::expected<T, model::ModelError>& result) {
  if (!result) return std::unexpected(Failed(result.error()));
  return {};
}

}  // namespace application::detail
