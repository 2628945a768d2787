// A material named by value: the model it belongs to and its entity id. The interface hands these back in its
// actions; the session looks the material up when it applies one, so a material removed meanwhile, or one of
// another model, is refused rather than edited.
#pragma once

#include <cstdint>
#include <optional>

#include "model/Id.h"

namespace model {
class Material;
class Model;
}  // namespace model

namespace application {

struct MaterialId {
  uint64_t model_serial = 0;
  model::EntityId entity;
  friend bool operator==(const MaterialId&, const MaterialId&) = default;
};

[[nodiscard]] MaterialId MaterialIdOf(const model::Model& model, const model::Material& material);
// The model's live material the id names; none for another model's id or a removed material.
[[nodiscard]] std::optional<model::Material> FindMaterial(const model::Model& model, const MaterialId& id);

}  // namespace application
