// Carrying out what the user asked for in a frame: session actions go to the document session, the program's own
// requests (dialogs, saving and quitting, exports, preferences) are handled here, in the order they were made.
#pragma once

#include "application/actions/Action.h"

namespace app {

struct HostContext;

void ApplyAction(HostContext& context, const application::Action& action);

}  // namespace app
