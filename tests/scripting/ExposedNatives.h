// An engine whose extension prelude puts the private native object on the global `n`, so tests call natives with
// arguments the public classes would never pass.
#pragma once

#include <span>

#include "ConsoleSteps.h"
#include "ScriptFixture.h"
#include "scripting/Engine.h"
#include "scripting/EngineExtension.h"

namespace scripting::testing {

inline const EngineExtension kExposingExtension{
    .prelude_source = "(function (native) { globalThis.n = native; })",
    .prelude_name = "test:expose",
};

class ExposedNativesFixture : public ScriptFixture {
 protected:
  RunResult Run(const char* input) {
    const RunBody body = [&](Lease& lease, const RunOptions& options) {
      return engine_.EvaluateConsole(lease, options, input);
    };
    return runtime_->Execute(document_, {}, "<console>", body, DocumentAccess::kEdit);
  }
  void RunSteps(std::span<const Step> steps) {
    ExpectSteps(steps, *runtime_, [&](const char* input) { return Run(input); });
  }

  Engine engine_{&kExposingExtension};
};

}  // namespace scripting::testing
