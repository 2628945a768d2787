// The model-wide settings: units, scenes, scene transition and sun, read and replaced whole.
#include <algorithm>
#include <utility>

#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "core/detail/OperationLock.h"
#include "core/detail/SceneValidation.h"
#include "core/detail/SunText.h"
#include "model/Model.h"
#include "model/ValueChecks.h"

namespace model {
namespace {

// Locks for the operation, then checks the value, then leaves an equal value alone; otherwise `store` writes it
// in one writer scope, whose finish notes the metadata change.
template <typename Value, typename Store>
std::expected<void, ModelError> ReplaceSetting(const std::shared_ptr<detail::ModelState>& target,
                                               const ModelOperation& operation, bool valid, const char* refusal,
                                               const Value& current, const Value& wanted, Store store) {
  // `current` is a reference into the model's state, so the comparison below reads the value as it
  // is under the lock, not as it was when the caller passed it.
  auto locked = detail::LockActiveState(target, operation, "invalid model operation", true);
  if (!locked) return std::unexpected(std::move(locked.error()));
  if (!valid) return std::unexpected(ModelError(ModelError::kInvalidState, refusal));
  // The comparison must come before `store`, which may move `wanted` away, as SetScenes does. An
  // equal value succeeds without opening a writer.
  if (current == wanted) return {};
  detail::MutationWriter writer(**locked);
  store(writer);
  writer.Finish();
  return {};
}

// A scene needs a name as well as a valid camera; an empty name is enough to refuse the whole
// list.
bool IsValidScene(const Scene& scene) {
  return !scene.name.empty() && IsValidSceneCamera(scene);
}

}  // namespace

// Returned by value, so the caller's copy doesn't follow later edits.
units::UnitSettings Model::GetUnitSettings() const {
  return state_->units;
}

// Returns a reference into the model's state, not a copy, so it must not outlive the model and a
// later SetScenes can change what it shows.
const std::vector<Scene>& Model::GetScenes() const {
  return state_->scenes;
}

SceneTransition Model::GetSceneTransition() const {
  return state_->scene_transition;
}

const SunSettings& Model::GetSun() const {
  return state_->sun;
}

std::expected<void, ModelError> Model::SetUnitSettings(const ModelOperation& operation,
                                                       const units::UnitSettings& units) {
  return ReplaceSetting(state_, operation, units.IsValid(), "invalid unit settings", state_->units, units,
                        [&](detail::MutationWriter& writer) { writer.SetUnitSettings(units); });
}

// Replaces the whole list, so one bad scene refuses all of them and the stored list stays. An
// empty list passes both checks and clears the scenes.
std::expected<void, ModelError> Model::SetScenes(const ModelOperation& operation, std::vector<Scene> scenes) {
  // Picks out cameras whose eye and target are both finite while at least one is out of range;
  // these get their own error kind and message. A non-finite point doesn't count here and is left
  // to the general scene check.
  const auto beyond = [](const Scene& scene) {
    const SceneCamera& camera = scene.camera;
    return cgmath::IsFinite(camera.eye) && cgmath::IsFinite(camera.target) &&
           (!IsInCameraRange(camera.eye) || !IsInCameraRange(camera.target));
  };
  // One such camera decides the error for the whole list, even if another scene has an empty name.
  if (std::ranges::any_of(scenes, beyond)) {
    // The operation is checked first, as for any other refusal.
    auto locked = detail::LockActiveState(state_, operation, "invalid model operation", true);
    if (!locked) return std::unexpected(std::move(locked.error()));
    return std::unexpected(ModelError(ModelError::kInvalidArgument, CameraRangeMessage()));
  }
  // `scenes` is passed by reference and compared first; only then does the lambda move it into the
  // writer. If it is refused or equal, the lambda doesn't run.
  return ReplaceSetting(state_, operation, std::ranges::all_of(scenes, IsValidScene), "invalid scene", state_->scenes,
                        scenes, [&](detail::MutationWriter& writer) { writer.SetScenes(std::move(scenes)); });
}

// The validity test runs as the arguments are evaluated, before the lock, but an operation that
// can't be used is still the error reported first.
std::expected<void, ModelError> Model::SetSceneTransition(const ModelOperation& operation,
                                                          const SceneTransition& transition) {
  return ReplaceSetting(state_, operation, detail::IsValidSceneTransition(transition), "invalid scene transition",
                        state_->scene_transition, transition,
                        [&](detail::MutationWriter& writer) { writer.SetSceneTransition(transition); });
}

std::expected<void, ModelError> Model::SetSun(const ModelOperation& operation, const SunSettings& given) {
  // The text is repaired before the check and the comparison, so both see what would be stored. A
  // sun whose repaired form equals the current one therefore changes nothing.
  const SunSettings sun = detail::WithRepairedText(given);
  return ReplaceSetting(state_, operation, sun.IsValid(), "invalid sun", state_->sun, sun,
                        [&](detail::MutationWriter& writer) { writer.SetSun(sun); });
}

}  // namespace model
