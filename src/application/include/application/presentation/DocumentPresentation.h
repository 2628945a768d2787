// The frame builder that fills what the interface shows about the open document, the view, the history and the
// selection.
#pragma once

#include <optional>

#include "application/document/Document.h"
#include "application/presentation/PresentationState.h"
#include "application/selection/SelectionFacts.h"
#include "foundation/cgmath/Point.h"
#include "model/SunSettings.h"
#include "tools/EditContext.h"
#include "tools/ToolKind.h"

namespace viewport {
class ToolView;
}  // namespace viewport

namespace application {

// `document`, `context` and `selection` (the facts of the context's selection) are all null while no document is open;
// the document fields then keep the values the caller put in, except the title ("Quarvel"), the modified flag and the
// scene lists. `statistics` are those of the render scene when one is built; `sun_preview` is the sun the Sun tool
// previews. Reads only.
[[nodiscard]] PresentationState PresentSession(PresentationState state, const document::Document* document,
                                               const tools::EditContext* context, const SelectionFacts* selection,
                                               const viewport::ToolView& view, tools::ToolKind current_tool,
                                               const std::optional<SceneStatistics>& statistics,
                                               cgmath::Point2<float> pointer,
                                               const std::optional<model::SunSettings>& sun_preview);

}  // namespace application
