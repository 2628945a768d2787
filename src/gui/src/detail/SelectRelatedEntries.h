// The related-selection entries ("All Connected" and the others) that the Edit menu and the viewport context menu
// share.
#pragma once

#include <vector>

#include "application/actions/Action.h"
#include "gui/MenuEntry.h"

namespace gui::detail {

// With hide-unavailable set, modes the selection does not allow are left out instead of greyed.
std::vector<MenuEntry> GetSelectRelatedEntries(const application::PresentationState& presentation,
                                               bool hide_unavailable, std::vector<application::Action>& actions);
bool HasSelectRelatedEntries(const application::PresentationState& presentation);
void DrawSelectRelatedMenu(const application::PresentationState& presentation, bool hide_unavailable,
                           std::vector<application::Action>& actions);

}  // namespace gui::detail
