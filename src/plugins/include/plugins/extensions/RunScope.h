// The options of one run of plugin code the program starts: its time limit, memory limit and how the user stops it.
// A scope lives for one host call; destroying it ends whatever watching the run needed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "scripting/RunOptions.h"

namespace extensions {

class RunScope {
 public:
  virtual ~RunScope() = default;
  virtual const scripting::RunOptions& Options() = 0;
};

// Makes the scope of one host call with an optional time limit in milliseconds.
using RunScopeFactory = std::function<std::unique_ptr<RunScope>(std::optional<int64_t> time_limit_ms)>;

}  // namespace extensions
