#include "app/FrameRest.h"

#include <algorithm>

namespace app {

double RestSeconds(const FrameActivity& activity) {
  if (activity.frames_owed > 0 || activity.camera_moving) return 0.0;
  // A waiting capture is taken only once the load has ended: frames drawn sooner would only slow the load.
  if (activity.loading) return std::min(kLoadingFrameSeconds, activity.interface_rest);
  if (activity.capture_waiting) return 0.0;
  return std::max(activity.interface_rest, 0.0);
}

}  // namespace app
