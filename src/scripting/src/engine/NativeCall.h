// What every native of the engine shares: its signature, the lease check, write access, the script operation's
// failure rule and turning a native's exception into the script's error.
#pragma once

#include <jsapi.h>

#include <exception>

#include "engine/EngineState.h"
#include "scripting/Lease.h"
#include "scripting/ScriptException.h"

namespace scripting::detail {

// Fails by throwing a ScriptException, or by returning false with an exception pending when the engine itself
// failed (out of memory).
using NativeFunction = bool (*)(JSContext* context, EngineState& engine, JS::CallArgs& arguments);

// The lease of the run in progress; ReferenceError when it has expired.
Lease& CheckLease(EngineState& engine);
// Refuses (ModelError) when the run may only read; runs the document's first-write action once, even when it throws.
Lease& CheckWriteAccess(EngineState& engine);
// The script's open operation that edits run in; ModelError when none is open and intact.
const model::ModelOperation& CheckOperation(EngineState& engine);
// Ends the script's operation as failed: what it did is rolled back; it stays open until ended, and every later
// edit in it is refused.
void FailOperation(Lease& lease);

// Runs an edit of the script's operation: any exception it throws first rolls the operation back.
template <typename Edit>
bool EditInOperation(EngineState& engine, Edit&& edit) {
  const model::ModelOperation& operation = CheckOperation(engine);
  Lease& lease = *engine.lease;
  try {
    const bool succeeded = edit(operation);
    if (!succeeded) FailOperation(lease);
    return succeeded;
  } catch (...) {
    FailOperation(lease);
    throw;
  }
}

// Leaves the script's error for a native's exception pending: the error class its kind names (the prelude's
// ModelError for kind 3 and unknown kinds, an InternalError while no ModelError class is registered), an
// InternalError for any other exception.
void ThrowNativeFailure(JSContext* context, EngineState& engine, const std::exception& failure);

}  // namespace scripting::detail
