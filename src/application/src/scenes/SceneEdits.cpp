// The scene list edits and their commit.
#include "application/scenes/SceneEdits.h"

#include <algorithm>
#include <utility>

#include "detail/HandlerSupport.h"
#include "detail/ModelEdits.h"
#include "model/Layer.h"
#include "model/Model.h"

namespace application {
namespace {

// Edits scene lists as plain values and commits the result to the model as one named step. The
// list functions take a copy, check the index, change the copy and return it, so a refused edit
// leaves the model untouched. The commit functions then compare the new value with the model's and
// open an operation only when they differ. Camera values are converted both ways between the live
// camera and the form a scene stores.
document::DocumentError NoSuchScene() {
  return detail::Failed("There is no such scene");
}

bool HasScene(const SceneList& scenes, uint64_t index) {
  return index < scenes.size();
}

// Drops the success value of the operation and passes on only its error, so callers see a plain
// task result.
template <typename Edit>
document::TaskResult CommitSetting(model::Model& model, std::string name, Edit&& edit) {
  auto committed = detail::RunNamedOperation(model, std::move(name), "", std::forward<Edit>(edit));
  if (!committed) return std::unexpected(std::move(committed.error()));
  return {};
}

}  // namespace

// Counts up from one past the list size until a name is free. With "Scene 1" and "Scene 3" the
// count starts at 3, finds it taken and gives "Scene 4". The loop ends because a finite list
// cannot occupy every number.
std::string NextSceneName(const SceneList& scenes) {
  for (uint64_t number = scenes.size() + 1;; ++number) {
    std::string name = "Scene " + std::to_string(number);
    if (std::ranges::none_of(scenes, [&](const model::Scene& scene) { return scene.name == name; })) return name;
  }
}

std::vector<model::EntityId> HiddenLayerIds(const model::Model& model) {
  std::vector<model::EntityId> hidden;
  for (const model::Layer& layer : model.GetLayers()) {
    if (!layer.IsVisible()) hidden.push_back(layer.GetId());
  }
  return hidden;
}

model::SceneCamera SceneCameraOf(const camera::Camera& camera) {
  return {camera.Eye(), camera.Target(), camera.Up(), camera.IsPerspective(), camera.FieldOfView()};
}

camera::Camera CameraOfScene(const model::SceneCamera& camera) {
  return camera::Camera::MakeCamera(camera.eye, camera.target, camera.up, camera.perspective, camera.field_of_view);
}

SceneList AddSceneToList(SceneList scenes, const camera::Camera& camera, std::vector<model::EntityId> hidden_layers,
                         SectionState sections) {
  // The name is chosen before the scene joins the list, so the scene cannot clash with itself.
  model::Scene scene{.name = NextSceneName(scenes),
                     .camera = SceneCameraOf(camera),
                     .hidden_layers = std::move(hidden_layers),
                     .sections = std::move(sections)};
  scenes.push_back(std::move(scene));
  return scenes;
}

// Retakes the camera and section state but keeps the scene's name and its choice of whether to
// save layers.
SceneListEdit UpdateSceneInList(SceneList scenes, uint64_t index, const camera::Camera& camera,
                                std::vector<model::EntityId> hidden_layers, SectionState sections) {
  if (!HasScene(scenes, index)) return std::unexpected(NoSuchScene());
  model::Scene& scene = scenes[index];
  scene.camera = SceneCameraOf(camera);
  scene.sections = std::move(sections);
  // An absent list means the scene does not save layers. Assigning here regardless would switch
  // that on; an empty list is different and means that no layer is hidden.
  if (scene.hidden_layers) scene.hidden_layers = std::move(hidden_layers);
  return scenes;
}

SceneListEdit SetSceneSavesLayersInList(SceneList scenes, uint64_t index, bool saves,
                                        std::vector<model::EntityId> hidden_layers) {
  if (!HasScene(scenes, index)) return std::unexpected(NoSuchScene());
  model::Scene& scene = scenes[index];
  // A scene that already saves layers keeps its stored list; the one passed in is used only when
  // saving is switched on.
  if (saves == scene.hidden_layers.has_value()) return scenes;
  if (saves) {
    scene.hidden_layers = std::move(hidden_layers);
  } else {
    scene.hidden_layers.reset();
  }
  return scenes;
}

SceneListEdit RenameSceneInList(SceneList scenes, uint64_t index, std::string name) {
  if (!HasScene(scenes, index)) return std::unexpected(NoSuchScene());
  if (name.empty()) return std::unexpected(detail::Failed("A scene needs a name"));
  scenes[index].name = std::move(name);
  return scenes;
}

SceneListEdit DeleteSceneFromList(SceneList scenes, uint64_t index) {
  if (!HasScene(scenes, index)) return std::unexpected(NoSuchScene());
  scenes.erase(scenes.begin() + static_cast<std::ptrdiff_t>(index));
  return scenes;
}

// Here `to` is the scene's final index, counted after the move, and both indices must lie within
// the list.
SceneListEdit MoveSceneInList(SceneList scenes, uint64_t index, uint64_t to) {
  if (!HasScene(scenes, index) || !HasScene(scenes, to)) return std::unexpected(NoSuchScene());
  const auto from = scenes.begin() + static_cast<std::ptrdiff_t>(index);
  const auto target = scenes.begin() + static_cast<std::ptrdiff_t>(to);
  if (index < to) {
    // Shifts the scenes between the two places back by one. Moving index 0 to 2 in A B C D gives B
    // C A D.
    std::rotate(from, from + 1, target + 1);
  } else {
    // Shifts them forward by one instead, so moving index 3 to 1 in A B C D gives A D B C. Equal
    // indices rotate nothing.
    std::rotate(target, from, from + 1);
  }
  return scenes;
}

document::TaskResult CommitSceneList(model::Model& model, std::string_view name, SceneList scenes) {
  // An unchanged list succeeds without opening an operation, so it adds no step.
  if (scenes == model.GetScenes()) return {};
  return CommitSetting(model, std::string(name), [&](const model::ModelOperation& operation) {
    return model.SetScenes(operation, std::move(scenes));
  });
}

document::TaskResult CommitSceneTransition(model::Model& model, const model::SceneTransition& transition) {
  if (transition == model.GetSceneTransition()) return {};
  return CommitSetting(model, "Change scene transitions", [&](const model::ModelOperation& operation) {
    return model.SetSceneTransition(operation, transition);
  });
}

}  // namespace application
