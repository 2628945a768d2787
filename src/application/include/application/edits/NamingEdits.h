// Renaming groups, components and section planes, and whether a component faces the camera. Every error is code 5.
#pragma once

#include <expected>

#include "application/actions/SessionAction.h"
#include "application/document/DocumentError.h"

namespace model {
class Model;
}  // namespace model

namespace application {

// The target must be a live group, component instance, component definition or section plane of this model
// ("Invalid rename target"). True when the name differs; any name is accepted as typed.
std::expected<bool, document::DocumentError> CheckRename(const model::Model& model, const RenameAction& action);
// One "Rename group", "Rename component" (an instance's own name, or a definition's) or "Rename section plane"
// operation.
std::expected<void, document::DocumentError> RenameEntity(model::Model& model, const RenameAction& action);

// The target must be a live component definition of this model ("Invalid component definition"). True when the
// flag differs.
std::expected<bool, document::DocumentError> CheckFacingCamera(const model::Model& model,
                                                               const SetFacingCameraAction& action);
// One "Face camera" or "Stop facing camera" operation.
std::expected<void, document::DocumentError> SetFacingCamera(model::Model& model, const SetFacingCameraAction& action);

}  // namespace application
