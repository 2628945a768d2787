// The interface's background jobs: a window starts one and collects its result while it draws.
#pragma once

#include "foundation/parallel/BackgroundTask.h"

namespace gui {

using parallel::BackgroundTask;
using parallel::kBackgroundTaskFailed;

}  // namespace gui
