// The first builders of a frame's presentation: the paint fields, then what the session's state and the
// selection make available.
#pragma once

#include <optional>
#include <string>

#include "application/materials/PaintSettings.h"
#include "application/presentation/PresentationState.h"
#include "application/selection/SelectionFacts.h"
#include "application/session/SessionAvailability.h"
#include "tools/ToolKind.h"

namespace model {
class Model;
}  // namespace model

namespace viewport {
class ToolView;
}  // namespace viewport

namespace application {

struct OpenDocumentState;

// The paint colour and material, the settings' change counter, and whether the selected tool paints. `model` is the
// open model, null while none is open.
void PresentPaint(PresentationState& state, const PaintSettings& paint, tools::ToolKind selected_tool,
                  const model::Model* model);

// The availability flags, undo and redo, the clipboard and selection commands and the component-name prompt with
// the model's definition names. `document` and `selection` (the facts of its selection) are null while no document
// is open.
void PresentAvailability(PresentationState& state, const SessionAvailability& availability,
                         const OpenDocumentState* document, const SelectionFacts* selection, bool has_clipboard,
                         const std::optional<std::string>& pending_component_name, const viewport::ToolView& view);

}  // namespace application
