#include "engine/OperationNatives.h"

#include "engine/Values.h"
#include "model/Model.h"

namespace scripting::detail {
namespace {

[[noreturn]] void Refuse(std::string message) {
  throw ScriptException(ScriptException::kModelError, std::move(message));
}

bool StepHistory(EngineState& engine, JS::CallArgs& arguments, bool forward) {
  Lease& lease = CheckWriteAccess(engine);
  if (lease.operation_open) Refuse("History is unavailable inside an operation");
  model::Model& model = lease.task.model;
  const auto stepped = forward ? model.Redo() : model.Undo();
  if (!stepped) Refuse(stepped.error().message);
  arguments.rval().setUndefined();
  return true;
}

}  // namespace

bool StartOperation(JSContext* context, EngineState& engine, JS::CallArgs& arguments) {
  CheckLease(engine);
  if (!arguments.get(0).isString()) throw ScriptException(ScriptException::kTypeError, "Expected a string");
  JS::RootedString name_text(context, arguments.get(0).toString());
  const std::string name = ToUtf8(context, name_text);
  Lease& lease = CheckWriteAccess(engine);
  if (lease.operation_open) Refuse("Operations cannot be nested");
  auto operation = lease.task.model.BeginOperation(name);
  if (!operation) Refuse(operation.error().message);
  lease.script_operation = std::move(*operation);
  lease.operation_open = true;
  lease.operation_failed = false;
  arguments.rval().setUndefined();
  return true;
}

bool EndOperation(JSContext*, EngineState& engine, JS::CallArgs& arguments) {
  Lease& lease = CheckLease(engine);
  if (!lease.operation_open) Refuse("No operation is active");
  lease.operation_open = false;
  if (!arguments.get(0).isBoolean()) {
    // The operation has ended: what it did is rolled back, as when it is ended with false, so that the next
    // operation of the run can begin.
    FailOperation(lease);
    throw ScriptException(ScriptException::kTypeError, "Expected a boolean");
  }
  arguments.rval().setUndefined();
  if (!arguments.get(0).toBoolean() || lease.operation_failed || !lease.script_operation) {
    FailOperation(lease);
    return true;
  }
  model::ModelOperation operation = std::move(*lease.script_operation);
  lease.script_operation.reset();
  // A commit that fails leaves the operation active; dropping it at the end of this scope aborts it.
  const auto committed = operation.Commit();
  if (!committed) {
    lease.operation_failed = true;
    Refuse(committed.error().message);
  }
  return true;
}

bool AbortOperation(JSContext*, EngineState& engine, JS::CallArgs& arguments) {
  Lease& lease = CheckLease(engine);
  if (lease.operation_open && !lease.read_only) FailOperation(lease);
  arguments.rval().setUndefined();
  return true;
}

bool Undo(JSContext*, EngineState& engine, JS::CallArgs& arguments) {
  return StepHistory(engine, arguments, false);
}

bool Redo(JSContext*, EngineState& engine, JS::CallArgs& arguments) {
  return StepHistory(engine, arguments, true);
}

}  // namespace scripting::detail
