// The checks natives make against the script's hold on the document: the lease, write access and the script's
// operation.
#include <functional>
#include <string>
#include <string_view>

#include "model/Model.h"
#include "scripting/Call.h"
#include "scripting/ScriptException.h"

namespace scripting {
namespace {

constexpr const char* kReadOnlyLease =
    "Listeners, isEnabled, isChecked and draw functions only read the model and the selection; edit them in a "
    "command, or in a draw when a widget reports a change";

// The current restriction's read-only reason; empty when writes are allowed.
std::string_view RestrictionReason(const BindingState& state) {
  const AccessRestriction* restriction = state.CurrentRestriction();
  return restriction ? std::string_view(restriction->read_only_reason) : std::string_view();
}

}  // namespace

Lease& Call::CheckLease() const {
  if (state_.lease == nullptr) {
    throw ScriptException(ScriptException::kReferenceError, "The script's document lease has expired");
  }
  if (state_.closed_model) {
    throw ScriptException(ScriptException::kReferenceError, "The model this work was started in is no longer open");
  }
  return *state_.lease;
}

void Call::CheckWriteAccess() {
  if (const std::string_view reason = RestrictionReason(state_); !reason.empty()) {
    throw ScriptException(ScriptException::kModelError, std::string(reason));
  }
  Lease& lease = CheckLease();
  if (lease.read_only) throw ScriptException(ScriptException::kModelError, kReadOnlyLease);
  if (lease.first_write) {
    // Taken out first, so an action that throws does not run again.
    const std::function<void()> first_write = std::move(lease.first_write);
    lease.first_write = nullptr;
    first_write();
  }
}

bool Call::IsReadOnly() const {
  return CheckLease().read_only || !RestrictionReason(state_).empty();
}

const model::ModelOperation& Call::CheckOperation() {
  CheckWriteAccess();
  const Lease& lease = *state_.lease;
  if (!lease.operation_open || lease.operation_failed || !lease.script_operation ||
      !lease.script_operation->IsActive()) {
    throw ScriptException(ScriptException::kModelError, "Mutation requires an active model.operation()");
  }
  return *lease.script_operation;
}

}  // namespace scripting
