// Making an engine's global, running the prelude in it and making the prelude's sections on first use.
#pragma once

#include <jsapi.h>

#include <optional>
#include <string>
#include <string_view>

#include "engine/EngineState.h"

namespace scripting::detail {

// A new global in its own compartment and zone, tied to the engine; null when the engine cannot make one.
JSObject* MakeGlobal(JSContext* context, EngineState& engine);
// Runs the prelude (inside the global's realm); the text of what went wrong, if anything.
std::optional<std::string> SetUp(JSContext* context, EngineState& engine);
// Runs the prelude's additions to the typed arrays unless they ran: the global does when code first names a typed
// array class, and a native must before it first makes a typed array. False with the engine's exception pending when
// they failed; they run again next time.
bool AddTypedArrayMembers(JSContext* context, EngineState& engine);
// Evaluates the section of that name, the public namespace (namespace.js) or one of the extension's, calls its value
// with `arguments` and sets `result` to what that returned; false with the engine's exception pending when it failed
// or no section has the name.
bool MakeSection(JSContext* context, EngineState& engine, std::string_view name, const JS::HandleValueArray& arguments,
                 JS::MutableHandleValue result);

}  // namespace scripting::detail
