// How long the window may rest after a frame before it draws the next one.
#include "app/FrameRest.h"

#include <algorithm>

namespace app {

double RestSeconds(const FrameActivity& activity) {
  if (activity.frames_owed > 0 || activity.camera_moving) return 0.0;
  const double rest = std::min(activity.interface_rest, activity.deadline_rest);
  // A waiting capture is taken only once the load has ended: frames drawn sooner would only slow the load.
  if (activity.loading) return std::min(kLoadingFrameSeconds, rest);
  // A capture waits for an import's end too, which wakes the window.
  if (activity.capture_waiting && !activity.importing) return 0.0;
  return std::max(rest, 0.0);
}

}  // namespace app
