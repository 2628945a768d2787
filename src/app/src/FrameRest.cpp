#include "app/FrameRest.h"

#include <algorithm>

namespace app {

double RestSeconds(const FrameActivity& activity) {
  if (activity.frames_owed > 0 || activity.capture_waiting || activity.camera_moving) return 0.0;
  if (activity.loading) return std::min(kLoadingFrameSeconds, activity.interface_rest);
  return std::max(activity.interface_rest, 0.0);
}

}  // namespace app
