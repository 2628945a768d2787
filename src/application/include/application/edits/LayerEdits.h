// The layer actions: adding, renaming, recolouring, showing, hiding and deleting layers, and moving the selected
// elements onto a layer. Checks answer whether anything would change; every error is code 5.
#pragma once

#include <array>
#include <expected>
#include <span>
#include <string>

#include "application/actions/SessionAction.h"
#include "application/document/DocumentError.h"
#include "model/Color.h"
#include "model/DrawingElement.h"
#include "model/Layer.h"

namespace model {
class Model;
}  // namespace model

namespace application {

// The colours new layers take in turn.
inline constexpr std::array<model::Color, 8> kLayerPalette{{
    {0.85f, 0.37f, 0.33f, 1.0f},
    {0.33f, 0.62f, 0.85f, 1.0f},
    {0.45f, 0.73f, 0.38f, 1.0f},
    {0.93f, 0.68f, 0.27f, 1.0f},
    {0.62f, 0.45f, 0.80f, 1.0f},
    {0.30f, 0.72f, 0.70f, 1.0f},
    {0.85f, 0.48f, 0.68f, 1.0f},
    {0.60f, 0.55f, 0.45f, 1.0f},
}};

using LayerCheck = std::expected<bool, document::DocumentError>;
using LayerEdit = std::expected<void, document::DocumentError>;

// "Layer is unavailable" unless the layer is one of the model's live layers.
LayerEdit CheckLayer(const model::Model& model, const model::Layer& layer);
// "Layer " and the first number from the layer count plus one that no layer's name uses.
std::string NewLayerName(std::span<const model::Layer> layers);
// One "Add layer" operation: the new layer takes the next name and the palette colour of the layer count.
LayerEdit AddLayer(model::Model& model);

// An empty name fails with "A layer needs a name"; the name is taken as typed.
LayerCheck CheckRenameLayer(const model::Model& model, const RenameLayerAction& action);
LayerEdit RenameLayer(model::Model& model, const RenameLayerAction& action);
// A colour IsValidColor refuses fails with "Invalid layer color".
LayerCheck CheckLayerColor(const model::Model& model, const SetLayerColorAction& action);
LayerEdit SetLayerColor(model::Model& model, const SetLayerColorAction& action);
// "Show layer" or "Hide layer".
LayerCheck CheckLayerVisible(const model::Model& model, const SetLayerVisibleAction& action);
LayerEdit SetLayerVisible(model::Model& model, const SetLayerVisibleAction& action);
LayerCheck CheckDeleteLayer(const model::Model& model, const DeleteLayerAction& action);
LayerEdit DeleteLayer(model::Model& model, const DeleteLayerAction& action);

// True when some element is on another layer than the requested one (none meaning no layer).
LayerCheck CheckSelectionLayer(const model::Model& model, std::span<const model::DrawingElement> elements,
                               const SetSelectionLayerAction& action);
// One "Change layer" operation putting every element on the layer; all or nothing.
LayerEdit SetSelectionLayer(model::Model& model, std::span<const model::DrawingElement> elements,
                            const SetSelectionLayerAction& action);

}  // namespace application
