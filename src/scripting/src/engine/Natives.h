// The engine's own natives, "initialize", "print" and "makeSection", and the `native` object the prelude receives:
// those, the model natives, then the engine extension's natives.
#pragma once

#include <jsapi.h>

#include "engine/EngineState.h"

namespace scripting::detail {

// An object with a null prototype holding one function per native, each made when first named; null with an
// exception pending.
JSObject* MakeNativeObject(JSContext* context, const EngineState& engine);
// The same for the wrapper natives (EntityWrappers.h), the prelude's second argument.
JSObject* MakeWrapperNativeObject(JSContext* context, const EngineState& engine);

}  // namespace scripting::detail
