// The rows of the Materials and Layers panels and of the Properties panel's layer chooser: one per material and one
// per layer of the open model, in the model's own order. Once built they are only read, and shared between frames
// until the model changes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/Color.h"
#include "model/ImageTexture.h"
#include "model/Layer.h"
#include "model/Material.h"
#include "model/Model.h"

namespace application {

struct MaterialPresentation {
  model::Material material;
  // As stored, possibly empty.
  std::string name;
  model::Color color;
  // Shared with the model; null when the material has none.
  std::shared_ptr<const model::ImageTexture> texture;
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
