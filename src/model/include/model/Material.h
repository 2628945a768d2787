// The handle of a material: colour, optional texture and finish.
#pragma once

#include <memory>
#include <utility>

#include "model/Color.h"
#include "model/Entity.h"
#include "model/ImageTexture.h"

namespace model {

class Material : public Entity {
 public:
  Material(std::weak_ptr<detail::ModelState> state, EntityId id)
      : Entity(std::move(state), id, EntityType::kMaterial) {}

  // Expects a live material.
  Color GetColor() const;
  // Expects a live material; null when it has no texture.
  std::shared_ptr<const ImageTexture> GetTexture() const;
};

}  // namespace model
