// Editing a model's scene list and transition: edits on a copy of the list, then one named operation that stores
// the result; and showing a scene's layers and section planes.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "application/document/TaskHost.h"
#include "application/sections/SectionState.h"
#include "foundation/camera/Camera.h"
#include "model/Scene.h"
#include "model/SceneTransition.h"

namespace model {
class Model;
}  // namespace model

namespace application {

using SceneList = std::vector<model::Scene>;
using SceneListEdit = std::expected<SceneList, document::DocumentError>;

// "Scene n" for the first n from the scene count plus one that no scene is named.
std::string NextSceneName(const SceneList& scenes);
// The layers that are not visible, in the model's order.
std::vector<model::EntityId> HiddenLayerIds(const model::Model& model);
model::SceneCamera SceneCameraOf(const camera::Camera& camera);
camera::Camera CameraOfScene(const model::SceneCamera& camera);

// The index checks fail with "There is no such scene".
SceneList AddSceneToList(SceneList scenes, const camera::Camera& camera, std::vector<model::EntityId> hidden_layers,
                         SectionState sections);
// A scene that does not save layers keeps not saving them.
SceneListEdit UpdateSceneInList(SceneList scenes, uint64_t index, const camera::Camera& camera,
                                std::vector<model::EntityId> hidden_layers, SectionState sections);
SceneListEdit SetSceneSavesLayersInList(SceneList scenes, uint64_t index, bool saves,
                                        std::vector<model::EntityId> hidden_layers);
// An empty name fails with "A scene needs a name"; duplicates are allowed.
SceneListEdit RenameSceneInList(SceneList scenes, uint64_t index, std::string name);
SceneListEdit DeleteSceneFromList(SceneList scenes, uint64_t index);
SceneListEdit MoveSceneInList(SceneList scenes, uint64_t index, uint64_t to);

// One operation named `name` storing the list; a list equal to the model's commits nothing.
document::TaskResult CommitSceneList(model::Model& model, std::string_view name, SceneList scenes);
// "Change scene transitions"; an unchanged transition commits nothing.
document::TaskResult CommitSceneTransition(model::Model& model, const model::SceneTransition& transition);

// Whether showing the scene would change the model's layers or active section planes.
bool SceneStateDiffers(const model::Model& model, const model::Scene& scene);
// One "Show scene" operation, folded into the history entry of `amend_revision` when the model is still at it.
document::TaskResult ShowSceneState(model::Model& model, const model::Scene& scene,
                                    std::optional<uint64_t> amend_revision);

}  // namespace application
