// Model errors: construction and moves that leave the source empty.
#include "model/ModelError.h"

#include <utility>

namespace model {

// Builds errors from a code, a message and the ids of the entities and contexts concerned. Moves
// go through exchange so that the source ends with an empty message and empty lists, which a plain
// string move does not promise; the source keeps its code.
ModelError::ModelError(int32_t error_code, std::string error_message, std::vector<uint64_t> error_entity_ids,
                       std::vector<uint64_t> error_context_ids)
    : code(error_code),
      message(std::move(error_message)),
      entity_ids(std::move(error_entity_ids)),
      context_ids(std::move(error_context_ids)) {}

ModelError::ModelError(ModelError&& other) noexcept
    : code(other.code),
      message(std::exchange(other.message, {})),
      entity_ids(std::exchange(other.entity_ids, {})),
      context_ids(std::exchange(other.context_ids, {})) {}

ModelError& ModelError::operator=(ModelError&& other) noexcept {
  if (this != &other) {
    code = other.code;
    message = std::exchange(other.message, {});
    entity_ids = std::exchange(other.entity_ids, {});
    context_ids = std::exchange(other.context_ids, {});
  }
  return *this;
}

// With no entity the id list stays empty, so readers must not expect a first element.
ModelError ModelError::InvalidEntity(std::string message, std::optional<EntityId> entity) {
  std::vector<uint64_t> ids;
  if (entity) ids.push_back(entity->GetValue());
  return ModelError(kInvalidEntity, std::move(message), std::move(ids));
}

ModelError ModelError::Geometry(std::string message, std::vector<uint64_t> entity_ids) {
  return ModelError(kGeometry, std::move(message), std::move(entity_ids));
}

}  // namespace model
