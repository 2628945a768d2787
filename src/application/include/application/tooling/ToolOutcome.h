// What a tool's event did, as the automation bridge reads it.
#pragma once

#include "application/session/InputOutcome.h"
#include "tools/ToolResult.h"

namespace application {

// Changed when the tool used the event, model changed when it committed; the list holds the inference type codes
// of the point the tool snapped to, in order, and the value that point's world position.
InputOutcome MakeInputOutcome(const tools::ToolEffect& effect);

}  // namespace application
