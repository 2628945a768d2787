// Reading the settings a 3D-text definition stores, and the lettering this build cannot make.
#pragma once

#include <expected>
#include <optional>
#include <vector>

#include "application/DocumentError.h"
#include "application/PresentationState.h"
#include "foundation/cgmath/Point.h"
#include "model/ComponentDefinition.h"

namespace application {

// The plugin-data key of the stored settings.
inline constexpr std::string_view kText3dDataKey = "@quarvel.text3d";

// The settings stored on the definition; nothing when it stores none, or none that are whole and valid.
std::optional<Text3dParameters> ReadText3dParameters(const model::ComponentDefinition& definition);
// Stored settings, or a definition named as older 3D text ("3D Text", "3D Text (…", "3D Text#…") without them.
bool IsEditable3dText(const model::ComponentDefinition& definition);
// The preview's line segments; this build has no fonts, so it always fails with code 4.
std::expected<std::vector<cgmath::Point3<double>>, document::DocumentError> Build3dTextOutline(
    const Text3dParameters& parameters);
// Code 4: "3D text is not available in this build."
document::DocumentError Text3dUnavailable();

}  // namespace application
