#include "gfx/DriverThread.h"

#include <cstdlib>

namespace gfx {

void AskForDriverCommandThread() {
  // Mesa reads its configuration options from the environment when a display is opened; there is no context or
  // display attribute for this one, and its configuration files lie only in the system's folders and the user's home.
  // A value the user set stands, and so does Mesa's note about it.
  if (std::getenv("mesa_glthread") != nullptr) return;
  setenv("mesa_glthread", "true", 0);
  // Mesa notes every option the environment sets on standard error unless MESA_DEBUG asks for silence; in a release
  // build of Mesa an unset MESA_DEBUG keeps every other message quiet already, so "silent" changes nothing else.
  setenv("MESA_DEBUG", "silent", 0);
}

}  // namespace gfx
