// The solid-combination entries ("Union" to "Outer Shell") that the Edit menu and the viewport context menu share.
#pragma once

#include <vector>

#include "application/actions/Action.h"
#include "gui/MenuEntry.h"

namespace gui::detail {

// With `start_tool` set, an operation the selection does not allow stays enabled while the document can be edited:
// choosing it starts the interactive tool that picks the solids one after the other.
std::vector<MenuEntry> GetCombineSolidsEntries(const application::PresentationState& presentation,
                                               std::vector<application::Action>& actions, bool start_tool);

}  // namespace gui::detail
