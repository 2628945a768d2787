// Recording the viewport's overlays into the snapshot the renderer draws each frame: the selection highlight, the
// guides, the texts, dimensions and section planes, the selected plugin items, the sun and the dashed box around
// the active editing context.
#pragma once

#include <optional>
#include <span>

#include "application/plugincontract/PluginToolRecords.h"
#include "application/selection/ContextBoundary.h"
#include "drawing/FrameSnapshot.h"
#include "drawing/OverlayRecorder.h"
#include "foundation/units/UnitSettings.h"
#include "model/SunSettings.h"
#include "tools/EditContext.h"

namespace model {
class Model;
}

namespace viewport {
class ToolView;
class View;
}  // namespace viewport

namespace tools {
class Tools;
struct ToolContext;
}  // namespace tools

namespace application {

class OverlayOccurrences;
class SelectionOverlay;

// The open document as the frame records it, with the guides and annotated contexts kept from the frames before
// (a fresh collection when none is given).
struct FrameDocument {
  const model::Model& model;
  const tools::EditContext& context;
  OverlayOccurrences* overlays = nullptr;
};

// Resets the view's overlay, draws the selected plugin items into it and captures the view. With a document, the
// selection highlight (from `selection_overlay`, or a fresh one when none is given), the annotations and, after
// them, the highlight go into the annotation list, the guides into the guide list, and the sun direction is set
// when the sun casts shadows: from `sun_preview` when it holds settings, else from the model.
// The tool manager whose current tool draws its own overlay, with the context it draws in; nothing without both.
struct ToolDrawing {
  tools::Tools* tools = nullptr;
  tools::ToolContext* context = nullptr;
  // The plugins' overlay shapes, drawn before the tool's own overlay.
  std::span<const plugincontract::PluginToolShape> plugin_shapes;
};

drawing::FrameSnapshot RecordViewportFrame(viewport::View& view, const std::optional<FrameDocument>& document,
                                           SelectionOverlay* selection_overlay,
                                           const std::optional<model::SunSettings>& sun_preview,
                                           const ToolDrawing& tool = {});

// The texts, dimensions and (while the view shows them) section planes of the annotated occurrences, as the view
// shows them.
void RecordAnnotations(drawing::OverlayRecorder& recorder, const OverlayOccurrences& occurrences,
                       const units::UnitSettings& units, const viewport::ToolView& view);

// Sets the active path steps and appends the boundary's dashed box to the annotation list. Called once per frame
// after RecordViewportFrame while a document is open.
void RecordContextBoundary(drawing::FrameSnapshot& snapshot, const tools::EditContext& context,
                           const ContextBoundary& boundary);

}  // namespace application
