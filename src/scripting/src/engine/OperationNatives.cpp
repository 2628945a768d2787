#include "engine/OperationNatives.h"

#include "engine/Values.h"
#include "model/Model.h"

namespace scripting::detail {
namespace {

bool StepHistory(JSContext* context, EngineState& engine, JS::CallArgs& arguments, bool forward) {
  if (!CheckWriteAccess(context, engine)) return false;
  Lease& lease = *engine.lease;
  if (lease.operation_open) {
    ThrowModelError(context, engine, "History is unavailable inside an operation");
    return false;
  }
  model::Model& model = lease.task.model;
  const auto stepped = forward ? model.Redo() : model.Undo();
  if (!stepped) {
    ThrowModelError(context, engine, stepped.error().message);
    return false;
  }
  arguments.rval().setUndefined();
  return true;
}

}  // namespace

bool StartOperation(JSContext* context, EngineState& engine, JS::CallArgs& arguments) {
  if (CheckLease(context, engine) == nullptr) return false;
  if (!arguments.get(0).isString()) {
    ThrowError(context, JSProto_TypeError, "Expected a string");
    return false;
  }
  JS::RootedString name_text(context, arguments.get(0).toString());
  const std::string name = ToUtf8(context, name_text);
  if (!CheckWriteAccess(context, engine)) return false;
  Lease& lease = *engine.lease;
  if (lease.operation_open) {
    ThrowModelError(context, engine, "Operations cannot be nested");
    return false;
  }
  auto operation = lease.task.model.BeginOperation(name);
  if (!operation) {
    ThrowModelError(context, engine, operation.error().message);
    return false;
  }
  lease.script_operation = std::move(*operation);
  lease.operation_open = true;
  lease.operation_failed = false;
  arguments.rval().setUndefined();
  return true;
}

bool EndOperation(JSContext* context, EngineState& engine, JS::CallArgs& arguments) {
  Lease* lease = CheckLease(context, engine);
  if (lease == nullptr) return false;
  if (!lease->operation_open) {
    ThrowModelError(context, engine, "No operation is active");
    return false;
  }
  lease->operation_open = false;
  if (!arguments.get(0).isBoolean()) {
    // The operation has ended: what it did is rolled back, as when it is ended with false, so that the next
    // operation of the run can begin.
    FailOperation(*lease);
    ThrowError(context, JSProto_TypeError, "Expected a boolean");
    return false;
  }
  arguments.rval().setUndefined();
  if (!arguments.get(0).toBoolean() || lease->operation_failed || !lease->script_operation) {
    FailOperation(*lease);
    return true;
  }
  model::ModelOperation operation = std::move(*lease->script_operation);
  lease->script_operation.reset();
  // A commit that fails leaves the operation active; dropping it at the end of this scope aborts it.
  const auto committed = operation.Commit();
  if (!committed) {
    lease->operation_failed = true;
    ThrowModelError(context, engine, committed.error().message);
    return false;
  }
  return true;
}

bool AbortOperation(JSContext* context, EngineState& engine, JS::CallArgs& arguments) {
  Lease* lease = CheckLease(context, engine);
  if (lease == nullptr) return false;
  if (lease->operation_open && !lease->read_only) FailOperation(*lease);
  arguments.rval().setUndefined();
  return true;
}

bool Undo(JSContext* context, EngineState& engine, JS::CallArgs& arguments) {
  return StepHistory(context, engine, arguments, false);
}

bool Redo(JSContext* context, EngineState& engine, JS::CallArgs& arguments) {
  return StepHistory(context, engine, arguments, true);
}

}  // namespace scripting::detail
