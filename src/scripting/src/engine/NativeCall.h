// What every native of the engine shares: its signature, the lease check, write access and throwing errors of the
// script's classes.
#pragma once

#include <jsapi.h>

#include <string_view>

#include "engine/EngineState.h"

namespace scripting::detail {

// False with an exception pending when the native fails.
using NativeFunction = bool (*)(JSContext* context, EngineState& engine, JS::CallArgs& arguments);

// The lease of the run in progress, or null with the ReferenceError of an expired lease pending.
Lease* CheckLease(JSContext* context, EngineState& engine);
// False with the refusal pending when the run may only read; runs the document's first-write action once.
bool CheckWriteAccess(JSContext* context, EngineState& engine);
// Leaves a new ModelError (the prelude's class) with the message pending.
void ThrowModelError(JSContext* context, EngineState& engine, std::string_view message);

}  // namespace scripting::detail
