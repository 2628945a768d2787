// What an engine's owner adds to the engine: natives beyond the engine's own and a prelude that reaches them. Made
// by the owner, which keeps it alive longer than the engine.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "scripting/Call.h"

namespace scripting {

struct EngineExtension {
  // Installed on the `native` object after the engine's own natives, the model natives and the math natives.
  std::span<const NativeEntry> natives;
  // Strict global code evaluated after the public prelude; its value is a function called with `native` and what
  // the public prelude returned.
  std::string_view prelude_source;
  // The file name failures in the prelude name.
  std::string prelude_name;
};

}  // namespace scripting
