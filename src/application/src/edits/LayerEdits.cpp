// Adding, renaming, recolouring, showing, hiding and deleting layers, and moving the selection onto a layer.
#include "application/edits/LayerEdits.h"

#include <algorithm>
#include <vector>

#include "application/edits/ColorCheck.h"
#include "detail/ModelEdits.h"

namespace application {

namespace {

using detail::Failed;

// Layer edits pass the model's message on as it is.
template <typename Edit>
auto RunLayerOperation(model::Model& model, std::string name, Edit&& edit) {
  // The empty prefix is what leaves the message unchanged.
  return detail::RunNamedOperation(model, std::move(name), "", std::forward<Edit>(edit));
}

}  // namespace

LayerEdit CheckLayer(const model::Model& model, const model::Layer& layer) {
  const std::vector<model::Layer> layers = model.GetLayers();
  // Validity alone is not enough: the layer must also be among this model's own layers.
  if (layer.IsValid() && std::ranges::find(layers, layer) != layers.end()) return {};
  return std::unexpected(Failed("Layer is unavailable"));
}

// Counting starts just past the number of layers and goes up until a name is free. With "Layer 1"
// and "Layer 3" present it tries 3, finds it taken and returns "Layer 4"; the gap at 2 is not
// filled. It always ends, since only finitely many names are taken.
std::string NewLayerName(std::span<const model::Layer> layers) {
  for (uint64_t number = layers.size() + 1;; ++number) {
    std::string name = "Layer " + std::to_string(number);
    if (std::ranges::none_of(layers, [&](const model::Layer& layer) { return layer.GetName() == name; })) return name;
  }
}

LayerEdit AddLayer(model::Model& model) {
  // Read once before the operation, so that name and colour are both worked out from the layers
  // that existed before the new one.
  const std::vector<model::Layer> layers = model.GetLayers();
  auto added = RunLayerOperation(model, "Add layer", [&](const model::ModelOperation& operation) {
    // The remainder keeps the index within the palette: once there are as many layers as colours,
    // the next layer starts again with the first colour.
    return model.CreateLayer(operation, NewLayerName(layers), kLayerPalette[layers.size() % kLayerPalette.size()]);
  });
  if (!added) return std::unexpected(std::move(added.error()));
  return {};
}

LayerCheck CheckRenameLayer(const model::Model& model, const RenameLayerAction& action) {
  // Comes first because the comparison at the end reads the layer's current name.
  if (auto live = CheckLayer(model, action.layer); !live) return std::unexpected(std::move(live.error()));
  if (action.name.empty()) return std::unexpected(Failed("A layer needs a name"));
  // As in the other layer checks, false means the edit would change nothing, while an error means
  // it can't be done. A name that another layer already has is not refused here.
  return action.layer.GetName() != action.name;
}

// Repeats none of the tests in CheckRenameLayer, so an empty name is not caught here; the other
// layer edits rely on their checks in the same way.
LayerEdit RenameLayer(model::Model& model, const RenameLayerAction& action) {
  return RunLayerOperation(model, "Rename layer", [&](const model::ModelOperation& operation) {
    return action.layer.SetName(operation, action.name);
  });
}

LayerCheck CheckLayerColor(const model::Model& model, const SetLayerColorAction& action) {
  if (auto live = CheckLayer(model, action.layer); !live) return std::unexpected(std::move(live.error()));
  // Refused before the comparison, so an invalid colour is an error and is never reported as a
  // change.
  if (!IsValidColor(action.color)) return std::unexpected(Failed("Invalid layer color"));
  return action.layer.GetColor() != action.color;
}

LayerEdit SetLayerColor(model::Model& model, const SetLayerColorAction& action) {
  return RunLayerOperation(model, "Change layer color", [&](const model::ModelOperation& operation) {
    return action.layer.SetColor(operation, action.color);
  });
}

LayerCheck CheckLayerVisible(const model::Model& model, const SetLayerVisibleAction& action) {
  if (auto live = CheckLayer(model, action.layer); !live) return std::unexpected(std::move(live.error()));
  return action.layer.IsVisible() != action.visible;
}

LayerEdit SetLayerVisible(model::Model& model, const SetLayerVisibleAction& action) {
  return RunLayerOperation(
      model, action.visible ? "Show layer" : "Hide layer",
      [&](const model::ModelOperation& operation) { return action.layer.SetVisible(operation, action.visible); });
}

LayerCheck CheckDeleteLayer(const model::Model& model, const DeleteLayerAction& action) {
  if (auto live = CheckLayer(model, action.layer); !live) return std::unexpected(std::move(live.error()));
  // Deleting a layer that exists always changes the model, so there is no false outcome.
  return true;
}

LayerEdit DeleteLayer(model::Model& model, const DeleteLayerAction& action) {
  return RunLayerOperation(model, "Delete layer", [&](const model::ModelOperation& operation) {
    return model.EraseLayer(operation, action.layer);
  });
}

LayerCheck CheckSelectionLayer(const model::Model& model, std::span<const model::DrawingElement> elements,
                               const SetSelectionLayerAction& action) {
  // No layer is a target too: the availability check is skipped and the elements are compared with
  // the absent layer directly.
  if (action.layer) {
    if (auto live = CheckLayer(model, *action.layer); !live) return std::unexpected(std::move(live.error()));
  }
  // One element on a different layer is enough: with two of three already on the target the answer
  // is still true. An empty selection gives false.
  return std::ranges::any_of(elements,
                             [&](const model::DrawingElement& element) { return element.GetLayer() != action.layer; });
}

LayerEdit SetSelectionLayer(model::Model& model, std::span<const model::DrawingElement> elements,
                            const SetSelectionLayerAction& action) {
  return RunLayerOperation(model, "Change layer", [&](const model::ModelOperation& operation) {
    for (const model::DrawingElement& element : elements) {
      // Elements already on the layer are set again too. The first failure ends the loop and
      // becomes the result of the operation.
      if (auto set = element.SetLayer(operation, action.layer); !set) return set;
    }
    // Spelled out because the lambda's return type is deduced, and this return must have the same
    // type as the one in the loop.
    return std::expected<void, model::ModelError>{};
  });
}

}  // namespace application
