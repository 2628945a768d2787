// The handlers of the section-plane actions: activate or deactivate the selected plane's cut, reverse it, and
// change a plane's symbol.
#pragma once

#include "application/actions/ActionState.h"
#include "application/actions/SessionAction.h"

namespace application {

// Code 5 "Select one section plane" unless the selection is one section plane; records a change.
document::TaskResult HandleToggleSectionCut(ActionContext& context, EditHost& host);
// The same selection rule; records a change.
document::TaskResult HandleReverseSectionPlane(ActionContext& context, EditHost& host);
// Code 5 "Invalid section plane" unless the action names a live section plane of this model; the symbol it
// already has changes nothing.
document::TaskResult HandleSetSectionSymbol(const SetSectionSymbolAction& action, ActionContext& context,
                                            EditHost& host);

}  // namespace application
