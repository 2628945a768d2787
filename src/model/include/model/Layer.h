// The handle of a layer, on which drawing elements are shown or hidden together.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <utility>

#include "model/Color.h"
#include "model/Entity.h"
#include "model/ModelError.h"

namespace model {

class ModelOperation;

// The reads expect a live layer (test IsValid first). The edits run inside the model's active operation and fail
// with code 4 "invalid layer operation" outside it, code 0 "invalid layer" for an erased layer and code 4 for a
// refused colour; storing the value already held changes nothing.
class Layer : public Entity {
 public:
  Layer(std::weak_ptr<detail::ModelState> state, EntityId id) : Entity(std::move(state), id, EntityType::kLayer) {}

  std::string GetName() const;
  Color GetColor() const;
  bool IsVisible() const;

  // Any name, the empty one and duplicates included.
  [[nodiscard]] std::expected<void, ModelError> SetName(const ModelOperation& operation, std::string name) const;
  // Channels in 0 to 1; alpha may be 0.
  [[nodiscard]] std::expected<void, ModelError> SetColor(const ModelOperation& operation, const Color& color) const;
  // Every context that shows an element on the layer is noted as changed in visibility.
  [[nodiscard]] std::expected<void, ModelError> SetVisible(const ModelOperation& operation, bool visible) const;
};

}  // namespace model
