// What every native of the engine shares: its signature, the lease check, write access and throwing errors of the
// script's classes.
#pragma once

#include <jsapi.h>

#include <string_view>

#include "engine/EngineState.h"
#include "scripting/Lease.h"

namespace scripting::detail {

// False with an exception pending when the native fails.
using NativeFunction = bool (*)(JSContext* context, EngineState& engine, JS::CallArgs& arguments);

// The lease of the run in progress, or null with the ReferenceError of an expired lease pending.
Lease* CheckLease(JSContext* context, EngineState& engine);
// False with the refusal pending when the run may only read; runs the document's first-write action once.
bool CheckWriteAccess(JSContext* context, EngineState& engine);
// The script's open operation that edits run in, or null with the refusal pending when none is open and intact.
const model::ModelOperation* CheckOperation(JSContext* context, EngineState& engine);
// Ends the script's operation as failed: what it did is rolled back; it stays open until ended, and every later
// edit in it is refused.
void FailOperation(Lease& lease);
// Leaves a new ModelError (the prelude's class) with the message pending.
void ThrowModelError(JSContext* context, EngineState& engine, std::string_view message);

}  // namespace scripting::detail
