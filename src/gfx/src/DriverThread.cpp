#include "gfx/DriverThread.h"

#include <cstdlib>

namespace gfx {

void AskForDriverCommandThread() {
  // Mesa reads its configuration options from the environment when a display is opened; there is no context or
  // display attribute for this one. Without overwriting, a second call and the user's own value leave it alone.
  setenv("mesa_glthread", "true", 0);
}

}  // namespace gfx
