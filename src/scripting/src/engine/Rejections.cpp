// Recording an engine's promise rejections that nobody handled.
#include "engine/Rejections.h"

#include <js/Promise.h>

#include <algorithm>

#include "engine/EngineState.h"

namespace scripting::detail {

// Keeps the engine's list of unhandled rejections current: a promise reported as unhandled is
// appended with its result, and one reported as handled later is taken out again. What remains
// when Settle looks at the list is what no handler claimed.
void TrackRejection(JSContext* context, bool /*muted_errors*/, JS::HandleObject promise,
                    JS::PromiseRejectionHandlingState state, void* /*data*/) {
  EngineState* engine = EngineOfGlobal(JS::GetNonCCWObjectGlobal(promise));
  if (engine == nullptr) return;
  auto& rejections = engine->rejections;
  if (state == JS::PromiseRejectionHandlingState::Unhandled) {
    // Persistent roots keep the promise and its reason alive across garbage collections until the
    // entry is erased.
    rejections.push_back({std::make_unique<JS::PersistentRootedObject>(context, promise),
                          std::make_unique<JS::PersistentRootedValue>(context, JS::GetPromiseResult(promise))});
    return;
  }
  const auto handled = std::ranges::find_if(
      rejections, [&](const RecordedRejection& rejection) { return rejection.promise->get() == promise.get(); });
  if (handled != rejections.end()) rejections.erase(handled);
}

}  // namespace scripting::detail
