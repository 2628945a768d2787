// The engine's own natives, "initialize" and "print", and the `native` object the prelude receives.
#pragma once

#include <jsapi.h>

namespace scripting::detail {

// An object with a null prototype holding one function per native; null with an exception pending.
JSObject* MakeNativeObject(JSContext* context);

}  // namespace scripting::detail
