// The engine's side of one native invocation: the arguments and the rooted temporaries that a Call's values index.
#pragma once

#include <js/GCVector.h>
#include <jsapi.h>

#include <cstddef>

#include "engine/EngineState.h"
#include "scripting/Call.h"

namespace scripting::detail {

// Thrown where the engine itself failed with its exception pending (out of memory, a getter that threw): the
// dispatcher leaves that exception as the call's outcome. Not a std::exception, so no handler mistakes it for a
// native's failure.
struct EngineFailure {};

class CallFrame {
 public:
  CallFrame(JSContext* context, EngineState& engine, const JS::CallArgs& arguments)
      : context_(context), engine_(engine), arguments_(arguments), temporaries_(context) {}
  CallFrame(const CallFrame&) = delete;
  CallFrame& operator=(const CallFrame&) = delete;

  JSContext* Context() const { return context_; }
  EngineState& Engine() const { return engine_; }
  Value Argument(size_t index) const;
  // Valid until the next Keep.
  JS::HandleValue Get(const Value& value) const;
  // Roots the value for the rest of the call.
  Value Keep(JS::HandleValue value);

 private:
  JSContext* context_;
  EngineState& engine_;
  JS::CallArgs arguments_;
  JS::RootedValueVector temporaries_;
};

// Throws EngineFailure when `succeeded` is false.
inline void RequireEngine(bool succeeded) {
  if (!succeeded) throw EngineFailure{};
}

}  // namespace scripting::detail
