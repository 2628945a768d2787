// One row of the Materials panel, per material of the open model.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "application/materials/MaterialId.h"
#include "application/materials/MaterialImage.h"
#include "model/Color.h"
#include "model/MaterialMap.h"

namespace application {

struct MaterialPresentation {
  MaterialId id;
  // As stored, possibly empty.
  std::string name;
  model::Color color;
  // Shared with the model; null when the material has none.
  std::shared_ptr<const model::ImageTexture> texture;
  // By model::MaterialMapKind, shared with the model; null where the material has no such map.
  std::array<MaterialImage, model::kMaterialMapKindCount> maps;
};

}  // namespace application
