// The section part of a scene: which section planes are active and how sections are shown, captured from the
// model and the view, compared with a scene and restored from it.
#pragma once

#include <expected>

#include "model/ModelError.h"
#include "model/Scene.h"

namespace model {
class Model;
class ModelOperation;
}  // namespace model

namespace viewport {
class ToolView;
}

namespace application {

// The very shape a scene saves, so a capture goes into a scene unchanged.
using SectionState = model::SceneSections;

// The active plane of the root context and of every definition's context, ascending by id, and the view's three
// section display flags.
SectionState CaptureSectionState(const model::Model& model, const viewport::ToolView& view);

// Whether some plane's active state disagrees with the scene's list; false for a scene without a section state.
bool SectionStateDiffers(const model::Model& model, const model::Scene& scene);

// Inside `operation`: deactivates the active planes the scene does not list, then activates the inactive planes it
// lists, stopping at the first failure. A scene without a section state changes nothing.
[[nodiscard]] std::expected<void, model::ModelError> ApplySectionState(const model::ModelOperation& operation,
                                                                       const model::Model& model,
                                                                       const model::Scene& scene);

// Sets the view's section-plane, section-cut and section-fill flags from the scene, when it has a section state.
void ApplySceneSectionDisplay(viewport::ToolView& view, const model::Scene& scene);

}  // namespace application
