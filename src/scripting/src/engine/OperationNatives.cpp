// The natives that start, end and abort the script's operation, amending its step, and undo and redo.
#include "engine/OperationNatives.h"

#include "model/Model.h"
#include "scripting/ScriptException.h"

namespace scripting::detail {
namespace {

[[noreturn]] void Refuse(std::string message) {
  throw ScriptException(ScriptException::kModelError, std::move(message));
}

Value StepHistory(Call& call, bool forward) {
  call.CheckWriteAccess();
  Lease& lease = call.CheckLease();
  if (lease.operation_open) Refuse("History is unavailable inside an operation");
  model::Model& model = lease.task.model;
  const auto stepped = forward ? model.Redo() : model.Undo();
  if (!stepped) Refuse(stepped.error().message);
  return {};
}

// Amends the step the run's edit merge names while the history allows; otherwise the operation is a step of its own.
std::expected<model::ModelChangeSet, model::ModelError> CommitAmendingOrNew(model::ModelOperation& operation,
                                                                            const std::optional<EditMerge>& merge) {
  if (merge && merge->amend) {
    auto amended = operation.CommitAmending(merge->entry_id);
    if (amended) return amended;
  }
  return operation.Commit();
}

}  // namespace

Value StartOperation(Call& call) {
  call.CheckLease();
  const std::string name = call.GetString(0);
  call.CheckWriteAccess();
  Lease& lease = call.CheckLease();
  if (lease.operation_open) Refuse("Operations cannot be nested");
  auto operation = lease.task.model.BeginOperation(name);
  if (!operation) Refuse(operation.error().message);
  lease.script_operation = std::move(*operation);
  lease.operation_open = true;
  lease.operation_failed = false;
  return {};
}

Value EndOperation(Call& call) {
  Lease& lease = call.CheckLease();
  if (!lease.operation_open) Refuse("No operation is active");
  lease.operation_open = false;
  bool commit = false;
  try {
    commit = call.GetBoolean(0);
  } catch (const ScriptException&) {
    // The operation has ended: what it did is rolled back, as when it is ended with false, so that the next
    // operation of the run can begin.
    lease.FailOperation();
    throw;
  }
  if (!commit || lease.operation_failed || !lease.script_operation) {
    lease.FailOperation();
    return {};
  }
  model::ModelOperation operation = std::move(*lease.script_operation);
  lease.script_operation.reset();
  // A commit that fails leaves the operation active; dropping it at the end of this scope aborts it.
  model::Model& model = lease.task.model;
  const uint64_t before = model.GetRevision();
  const auto committed = CommitAmendingOrNew(operation, lease.edit_merge);
  if (!committed) {
    lease.operation_failed = true;
    Refuse(committed.error().message);
  }
  // The gesture's later operations amend the step this one made or amended.
  if (lease.edit_merge && model.GetRevision() != before) {
    lease.edit_merge = EditMerge{.entry_id = model.GetRevision(), .amend = true};
  }
  return {};
}

Value AbortOperation(Call& call) {
  Lease& lease = call.CheckLease();
  if (lease.operation_open && !lease.read_only) lease.FailOperation();
  return {};
}

Value Undo(Call& call) {
  return StepHistory(call, false);
}

Value Redo(Call& call) {
  return StepHistory(call, true);
}

}  // namespace scripting::detail
