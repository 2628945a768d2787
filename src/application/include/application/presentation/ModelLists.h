// The rows of the Materials and Layers panels and of the Properties panel's layer chooser: one per material and one
// per layer of the open model, in the model's own order. Once built they are only read, and shared between frames
// until the model changes.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "application/materials/MaterialId.h"
#include "application/materials/MaterialImage.h"
#include "model/Color.h"
#include "model/ImageTexture.h"
#include "model/Layer.h"
#include "model/MaterialMap.h"

namespace model {
class Model;
}  // namespace model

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

struct LayerPresentation {
  model::Layer layer;
  std::string name;
  model::Color color;
  bool visible = true;
};

std::vector<MaterialPresentation> DescribeMaterials(const model::Model& model);
// The Properties description gives a layer as its 1-based position in this list.
std::vector<LayerPresentation> DescribeLayers(const model::Model& model);

}  // namespace application
