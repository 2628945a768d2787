// The options of one script or plugin run on the desktop: its time limit, memory budgets and stop.
#include "app/DesktopRunScope.h"

#include <utility>

#include "platform/ShutdownSignals.h"
#include "scripting/RunOptions.h"

namespace app {

DesktopRunScope::DesktopRunScope(std::string window_title, RunWatchWindow window,
                                 std::optional<std::chrono::milliseconds> time_limit, RunBudgets budgets,
                                 bool& stopped_by_escape)
    : title_(std::move(window_title), std::move(window)),
      options_{.time_limit = time_limit,
               .memory_limit = budgets.memory_limit,
               .model_growth_limit = budgets.model_growth_limit,
               .presentation_share = scripting::kProgramPresentationShare,
               .interrupt_poll = [this, &stopped_by_escape] {
                 // A shutdown signal stops the run too, so that the program can end in order.
                 if (platform::ShutdownSignal() != 0) return true;
                 const bool stop = title_.PollStop();
                 stopped_by_escape = stopped_by_escape || stop;
                 return stop;
               }} {}

}  // namespace app
