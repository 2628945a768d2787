// Starting the placement of a snapshot with the Paste tool, for Paste and the session's other placements.
#pragma once

#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/Point.h"
#include "model/EntitySnapshot.h"
#include "tools/PasteTool.h"
#include "tools/ToolContext.h"
#include "tools/ToolResult.h"
#include "tools/Tools.h"

namespace application {

// Selects Paste and hands it the snapshot; `base` carries the snapshot's coordinates into the world and `pointer`
// is where the preview starts. When no placement runs afterwards (no document) Select is selected again. Code 3
// when the tool registered as Paste is not the placement tool.
tools::ToolVoidResult StartPasteTool(tools::Tools& tools, tools::ToolContext& context, model::EntitySnapshot snapshot,
                                     const cgmath::Affine3<double>& base, cgmath::Point2<float> pointer,
                                     tools::PlacementRequest request);

}  // namespace application
