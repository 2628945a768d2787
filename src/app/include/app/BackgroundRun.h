// Running the --run-script file without a window: the model named on the command line (or an empty one), the
// script, and the exit code.
#pragma once

#include "app/AppOptions.h"

namespace app {

// 0 when the script ran to its end, 1 otherwise; the failure is logged as one error line on standard error.
int RunBackground(const AppOptions& options);

}  // namespace app
