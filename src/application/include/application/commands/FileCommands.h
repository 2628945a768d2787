// The built-in commands of the File, Edit and View menus.
#pragma once

#include "application/commands/CommandRegistry.h"

namespace application {

// Adds the file commands, then the edit and the view commands, in menu order. Ids already present keep their
// commands, so a second call changes nothing.
void RegisterFileCommands(CommandRegistry& registry);

}  // namespace application
