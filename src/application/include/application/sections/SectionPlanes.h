// What the section-plane actions need of section planes: the plane the selection means, the three named edits and
// turning the camera to look straight at a plane.
#pragma once

#include <optional>
#include <string>

#include "application/document/TaskHost.h"
#include "foundation/camera/Camera.h"
#include "model/InstancePath.h"
#include "model/SectionPlane.h"
#include "tools/Selection.h"

namespace model {
class Model;
}

namespace application {

// Present only when the selection holds exactly one element and it is a live section plane.
std::optional<model::SectionPlane> SelectedSectionPlane(const tools::Selection& selection);

// Each runs one named operation ("Activate section plane" or "Deactivate section plane", "Reverse section plane",
// "Change section symbol"); a model failure is code 5 with the model's message and leaves no operation behind.
document::TaskResult ToggleSectionPlaneActive(model::Model& model, const model::SectionPlane& plane);
document::TaskResult ReverseSectionPlane(model::Model& model, const model::SectionPlane& plane);
document::TaskResult SetSectionSymbol(model::Model& model, const model::SectionPlane& plane, std::string symbol);

// Moves the target onto the plane (as placed by `path`) and the eye back along the plane's normal at the old
// distance, so the camera looks against the normal at the plane. False, with the camera untouched, when the eye
// sits on the target or the plane cannot be placed.
bool AlignCameraToSectionPlane(camera::Camera& camera, const model::SectionPlane& plane,
                               const model::InstancePath& path);

}  // namespace application
