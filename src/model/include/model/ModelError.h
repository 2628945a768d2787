// The error of model queries and edits: a code, a user-facing message and the ids it concerns.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/Id.h"

namespace model {

struct ModelError {
  // A handle, path, context or reference is unusable (deleted, foreign, wrong type or place).
  static constexpr int32_t kInvalidEntity = 0;
  // Geometry that cannot be built or would become degenerate.
  static constexpr int32_t kGeometry = 1;
  // A numeric or geometric argument out of range.
  static constexpr int32_t kInvalidArgument = 2;
  // A cycle among component definitions.
  static constexpr int32_t kDefinitionCycle = 3;
  // No active operation, a refused value or an invalid state.
  static constexpr int32_t kInvalidState = 4;
  // Nothing to undo or redo.
  static constexpr int32_t kNothingToReplay = 5;

  ModelError(int32_t error_code, std::string error_message, std::vector<uint64_t> error_entity_ids = {},
             std::vector<uint64_t> error_context_ids = {});
  ModelError(const ModelError&) = default;
  ModelError& operator=(const ModelError&) = default;
  // Moves leave the source with its code and an empty message and lists.
  ModelError(ModelError&& other) noexcept;
  ModelError& operator=(ModelError&& other) noexcept;
  ~ModelError() = default;

  // Code 0 naming the failing entity when it is known.
  static ModelError InvalidEntity(std::string message, std::optional<EntityId> entity = std::nullopt);
  // Code 1 naming the entities concerned.
  static ModelError Geometry(std::string message, std::vector<uint64_t> entity_ids = {});

  friend bool operator==(const ModelError&, const ModelError&) = default;

  int32_t code = 0;
  std::string message;
  std::vector<uint64_t> entity_ids;
  std::vector<uint64_t> context_ids;
};

}  // namespace model
