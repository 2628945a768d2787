// The rows of the Materials and Layers panels and of the Properties panel's layer chooser: one per material and one
// per layer of the open model, in the model's own order. Once built they are only read, and shared between frames
// until the model changes.
#pragma once

#include <vector>

#include "application/presentation/LayerPresentation.h"
#include "application/presentation/MaterialPresentation.h"

namespace model {
class Model;
}  // namespace model

namespace application {

std::vector<MaterialPresentation> DescribeMaterials(const model::Model& model);
// The Properties description gives a layer as its 1-based position in this list.
std::vector<LayerPresentation> DescribeLayers(const model::Model& model);

}  // namespace application
