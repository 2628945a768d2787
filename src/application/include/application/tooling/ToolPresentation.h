// The frame builder that shows the tools: the current tool's status, heading and measurement box, and the tool bar.
#pragma once

#include "application/presentation/PresentationState.h"

namespace tools {
class Tools;
}  // namespace tools

namespace application {

// Fills the tool bar from the listed tools, the cursor and typing flags, and, while a tool is current, its status
// fields; without a current tool those keep the caller's values. Reads only.
void PresentTools(PresentationState& state, const tools::Tools& manager);

}  // namespace application
