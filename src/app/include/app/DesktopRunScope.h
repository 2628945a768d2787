// The options of one run of code on the desktop, a script or a plugin call: the time limit asked for, the program's
// JavaScript memory limit and model-growth budget, and Esc in the window in front or a shutdown signal as the stop,
// with the window title telling the user about Esc once the run takes a while. The watching ends with the scope.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "app/ScriptRunTitle.h"
#include "plugins/extensions/RunScope.h"
#include "scripting/RunOptions.h"

namespace app {

// The memory budgets of a desktop run.
struct RunBudgets {
  uint64_t memory_limit = scripting::kProgramMemoryLimit;
  uint64_t model_growth_limit = scripting::kProgramModelGrowthLimit;
};

class DesktopRunScope final : public extensions::RunScope {
 public:
  // `stopped_by_escape` is set when Esc stopped the run; it outlives the scope.
  DesktopRunScope(std::string window_title, RunWatchWindow window, std::optional<std::chrono::milliseconds> time_limit,
                  RunBudgets budgets, bool& stopped_by_escape);
  const scripting::RunOptions& Options() override { return options_; }

 private:
  ScriptRunTitle title_;
  scripting::RunOptions options_;
};

}  // namespace app
