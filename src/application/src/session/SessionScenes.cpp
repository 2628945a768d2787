// Showing a scene's stored state from the session: by the Show Scene action, and at each scene a playback reaches.
#include "application/actions/ActionState.h"
#include "application/scenes/SceneEdits.h"
#include "application/sections/SectionState.h"
#include "detail/SessionData.h"
#include "model/Model.h"
#include "model/Scene.h"

namespace application {

// Brings the model and the view to a stored scene, editing the model only where its state differs.
// If the model is still at the serial and revision stamped by the last show, that revision is
// passed on as the one to amend.
document::TaskResult DocumentSession::Data::ApplySceneState(uint64_t index) {
  model::Model& model = document->GetModel();
  if (index >= model.GetScenes().size()) {
    return std::unexpected(document::DocumentError{document::DocumentError::kFailed, "There is no such scene"});
  }
  // Copied, because the edit below changes the model that owns the scenes.
  const model::Scene scene = model.GetScenes()[index];
  if (SceneStateDiffers(model, scene)) {
    std::optional<uint64_t> amend;
    if (last_scene_show && last_scene_show->serial == model.GetSerial() &&
        last_scene_show->revision == model.GetRevision()) {
      amend = last_scene_show->revision;
    }
    CancelActiveTool(tools::CancelReason::kHistory);
    if (auto shown = RunEdit(*this, outcome, ShowSceneState(model, scene, amend), false); !shown) return shown;
    last_scene_show = SceneShowStamp{model.GetSerial(), model.GetRevision()};
  }
  // Runs even when the model needed no edit.
  ApplySceneSectionDisplay(view, scene);
  return {};
}

}  // namespace application
