// The handle of a material: colour, optional texture and finish.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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

  // Expect a live handle of this type: one plugin's data, or a copy of the whole map.
  std::optional<std::string> GetPluginData(std::string_view plugin) const;
  std::map<std::string, std::string, std::less<>> GetAllPluginData() const;
};

}  // namespace model
