// Naming a material by its model and entity id, and finding it again.
#include "application/materials/MaterialId.h"

#include <algorithm>
#include <vector>

#include "model/Material.h"
#include "model/Model.h"

namespace application {

MaterialId MaterialIdOf(const model::Model& model, const model::Material& material) {
  return {.model_serial = model.GetSerial(), .entity = material.GetId()};
}

std::optional<model::Material> FindMaterial(const model::Model& model, const MaterialId& id) {
  if (id.model_serial != model.GetSerial()) return std::nullopt;
  const std::vector<model::Material> materials = model.GetMaterials();
  const auto found = std::ranges::find(materials, id.entity, &model::Material::GetId);
  if (found == materials.end() || !found->IsValid()) return std::nullopt;
  return *found;
}

}  // namespace application
