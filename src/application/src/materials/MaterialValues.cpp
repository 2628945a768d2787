// Reading a live material into the values the Materials window draws.
#include "application/materials/MaterialValues.h"

#include "application/materials/MaterialFileAction.h"

namespace application {

// Gathers a material's id, name, colour, texture, finish, maps and credit into one value.
// MapImagesOf fills the maps by kind number, and a kind without a map keeps its default element.
MaterialValues DescribeMaterialValues(const model::Model& model, const model::Material& material) {
  return {.id = MaterialIdOf(model, material),
          .name = material.GetName(),
          .color = material.GetColor(),
          .texture = material.GetTexture(),
          .finish = material.GetFinish(),
          .maps = MapImagesOf(material),
          .credit = DescribeMaterialCredit(material)};
}

std::array<MaterialImage, model::kMaterialMapKindCount> MapImagesOf(const model::Material& material) {
  std::array<MaterialImage, model::kMaterialMapKindCount> maps;
  for (uint32_t kind = 0; kind < model::kMaterialMapKindCount; ++kind) {
    if (std::shared_ptr<const model::MaterialMap> map = material.GetMap(static_cast<model::MaterialMapKind>(kind))) {
      // Points at the image while sharing ownership of the whole map. The bytes are not copied,
      // and they stay alive with this element even if the material drops the map.
      maps[kind] = MaterialImage(map, &map->image);
    }
  }
  return maps;
}

}  // namespace application
