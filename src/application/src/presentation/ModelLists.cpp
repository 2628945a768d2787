// Describing the open model's materials and layers as the rows the panels show, in the model's order.
#include "application/presentation/ModelLists.h"

#include "application/materials/MaterialValues.h"
#include "model/Material.h"
#include "model/Model.h"

namespace application {

// Builds one row per material or layer, in the order the model lists them, from values read at the
// time of the call. An empty model list gives an empty result.
std::vector<MaterialPresentation> DescribeMaterials(const model::Model& model) {
  const std::vector<model::Material> materials = model.GetMaterials();
  std::vector<MaterialPresentation> rows;
  rows.reserve(materials.size());
  for (const model::Material& material : materials) {
    rows.push_back({MaterialIdOf(model, material), material.GetName(), material.GetColor(), material.GetTexture(),
                    MapImagesOf(material)});
  }
  return rows;
}

std::vector<LayerPresentation> DescribeLayers(const model::Model& model) {
  const std::vector<model::Layer> layers = model.GetLayers();
  std::vector<LayerPresentation> rows;
  rows.reserve(layers.size());
  // Hidden layers get a row too, with visibility as a field and not a filter. The layer itself
  // goes in beside its name and colour.
  for (const model::Layer& layer : layers)
    rows.push_back({layer, layer.GetName(), layer.GetColor(), layer.IsVisible()});
  return rows;
}

}  // namespace application
