// 3D text: the settings a definition stores, building lettering from font outlines as a snapshot to paste,
// rebuilding a 3D-text definition in place, and the wire-frame outline the viewport previews.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "application/document/DocumentError.h"
#include "application/text3d/Text3dParameters.h"
#include "foundation/cgmath/Point.h"
#include "model/ComponentDefinition.h"
#include "model/EntitySnapshot.h"
#include "model/Model.h"
#include "model/ModelError.h"

namespace application {

// The plugin-data key of the stored settings.
inline constexpr std::string_view kText3dDataKey = "@quarvel.text3d";

// The settings stored on the definition; nothing when it stores none, or none that are whole and valid.
std::optional<Text3dParameters> ReadText3dParameters(const model::ComponentDefinition& definition);
// The stored form: one compact JSON object with the keys in alphabetical order and "version" 1.
std::string WriteText3dParameters(const Text3dParameters& parameters);
// Stored settings, or a definition named as older 3D text ("3D Text", "3D Text (…", "3D Text#…") without them.
bool IsEditable3dText(const model::ComponentDefinition& definition);
// "3D Text", or "3D Text (n)" with the smallest n from 2 that no definition of the model bears.
std::string Unique3dTextName(const model::Model& model);
// Code 5: "Could not build 3D text: " and the model's message.
document::DocumentError Text3dBuildError(const model::ModelError& error);

// The lettering built away from `document` (only its length unit and definition names are read), with the text
// frame's origin at the snapshot's origin: one instance of a new definition carrying the settings with
// `as_component`, else the loose edges and faces. Code 5 errors.
std::expected<model::EntitySnapshot, document::DocumentError> Build3dText(const Text3dParameters& parameters,
                                                                          const model::Model& document,
                                                                          bool as_component);
// Replaces the contents and the stored settings of a 3D-text definition of `document` in one operation named
// "Edit 3D Text", so every instance shows the new text; a failure leaves the document as it was.
std::expected<void, document::DocumentError> Edit3dText(model::Model& document,
                                                        const model::ComponentDefinition& definition,
                                                        const Text3dParameters& parameters);
// The preview's line segments in the text frame, two points per segment: every contour at the front, and with a
// depth at the back too, joined at the sharp corners. No visible character gives no segments.
std::expected<std::vector<cgmath::Point3<double>>, document::DocumentError> Build3dTextOutline(
    const Text3dParameters& parameters);

}  // namespace application
