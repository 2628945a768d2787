// Showing a scene: its saved layers and section planes applied to the model as one "Show scene" step.
#include <algorithm>

#include "application/scenes/SceneEdits.h"
#include "detail/HandlerSupport.h"
#include "detail/ModelEdits.h"
#include "model/Layer.h"
#include "model/Model.h"

namespace application {
namespace {

// Tests whether a scene's saved layers and active section planes match the model and, on request,
// brings the model into line inside one operation. A layer is hidden exactly when the scene lists
// its id, so layers missing from the list are shown. Both the test and the change skip whatever
// the scene does not save.
bool HiddenByScene(const std::vector<model::EntityId>& hidden_layers, const model::Layer& layer) {
  return std::ranges::find(hidden_layers, layer.GetId()) != hidden_layers.end();
}

bool LayersDiffer(const model::Model& model, const std::vector<model::EntityId>& hidden_layers) {
  return std::ranges::any_of(model.GetLayers(), [&](const model::Layer& layer) {
    // Equal values mean disagreement: a visible layer that the scene hides, or a hidden one that
    // it shows.
    return layer.IsVisible() == HiddenByScene(hidden_layers, layer);
  });
}

}  // namespace

bool SceneStateDiffers(const model::Model& model, const model::Scene& scene) {
  if (scene.hidden_layers && LayersDiffer(model, *scene.hidden_layers)) return true;
  return scene.sections && SectionStateDiffers(model, scene);
}

document::TaskResult ShowSceneState(model::Model& model, const model::Scene& scene,
                                    std::optional<uint64_t> amend_revision) {
  // A scene that saves neither part has nothing to apply, so no operation is opened.
  if (!scene.hidden_layers && !scene.sections) return {};
  auto operation = model.BeginOperation("Show scene");
  if (!operation) return std::unexpected(detail::Failed(operation.error()));
  // Sections and layers share this operation. Returning early on an error leaves it uncommitted,
  // so neither part is kept alone.
  if (auto applied = ApplySectionState(*operation, model, scene); !applied) {
    return std::unexpected(detail::Failed(applied.error()));
  }
  if (scene.hidden_layers) {
    for (const model::Layer& layer : model.GetLayers()) {
      const bool visible = !HiddenByScene(*scene.hidden_layers, layer);
      // Touches only layers whose visibility has to change.
      if (layer.IsVisible() == visible) continue;
      if (auto set = layer.SetVisible(*operation, visible); !set) return std::unexpected(detail::Failed(set.error()));
    }
  }
  if (auto committed = detail::CommitAmendingLatest(*operation, model, amend_revision); !committed) {
    return std::unexpected(detail::Failed(committed.error()));
  }
  return {};
}

}  // namespace application
