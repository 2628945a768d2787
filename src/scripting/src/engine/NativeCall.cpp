/*
 * Guards an edit and raises the script's model errors. The checks nest: CheckOperation asks
 * CheckWriteAccess, which asks CheckLease, and the first refusal leaves an exception pending and
 * comes back as null or false, so a caller must return at once. FailOperation changes the state
 * that CheckOperation reads, which is how one failed edit blocks those after it.
 */
#include "engine/NativeCall.h"

#include <js/CallAndConstruct.h>

#include <functional>

#include "engine/Values.h"

namespace scripting::detail {

Lease* CheckLease(JSContext* context, EngineState& engine) {
  if (engine.lease == nullptr) ThrowError(context, JSProto_ReferenceError, "The script's document lease has expired");
  return engine.lease;
}

bool CheckWriteAccess(JSContext* context, EngineState& engine) {
  Lease* lease = CheckLease(context, engine);
  if (lease == nullptr) return false;
  if (lease->read_only) {
    ThrowModelError(context, engine,
                    "Listeners, isEnabled, isChecked and draw functions only read the model and the selection; edit "
                    "them in a command, or in a draw when a widget reports a change");
    return false;
  }
  // The action is moved out and the member cleared before the call, so a write made from inside
  // it, or a second edit of the run, finds nothing to do. Read-only runs have already returned and
  // never trigger it.
  if (lease->first_write) {
    std::function<void()> first_write = std::move(lease->first_write);
    lease->first_write = nullptr;
    first_write();
  }
  return true;
}

const model::ModelOperation* CheckOperation(JSContext* context, EngineState& engine) {
  if (!CheckWriteAccess(context, engine)) return nullptr;
  const Lease& lease = *engine.lease;
  if (!lease.operation_open || lease.operation_failed || !lease.script_operation ||
      !lease.script_operation->IsActive()) {
    ThrowModelError(context, engine, "Mutation requires an active model.operation()");
    return nullptr;
  }
  // Points into the lease, so it is valid only until FailOperation resets the operation.
  return &*lease.script_operation;
}

void FailOperation(Lease& lease) {
  if (lease.script_operation) {
    lease.script_operation->Abort();
    lease.script_operation.reset();
  }
  lease.operation_failed = true;
}

void ThrowModelError(JSContext* context, EngineState& engine, std::string_view message) {
  JS::RootedValue constructor(context, engine.model_error ? engine.model_error->get() : JS::UndefinedValue());
  JS::RootedValue text(context);
  JSString* made = NewString(context, message);
  if (made == nullptr) return;
  text.setString(made);
  JS::RootedObject error(context);
  // If the constructor itself throws, its exception stays pending; the plain Error is used only
  // when nothing is.
  if (!constructor.isObject() || !JS::Construct(context, constructor, JS::HandleValueArray(text), &error)) {
    if (!JS_IsExceptionPending(context)) ThrowError(context, JSProto_Error, message);
    return;
  }
  JS::RootedValue error_value(context, JS::ObjectValue(*error));
  JS_SetPendingException(context, error_value);
}

}  // namespace scripting::detail
