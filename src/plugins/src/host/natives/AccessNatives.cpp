// The access rules that make callbacks read-only, and the natives that read the engine's own state.
#include <chrono>
#include <cmath>
#include <string>

#include "host/natives/PluginNatives.h"
#include "model/Model.h"
#include "scripting/ScriptException.h"

namespace plugins::detail {

using scripting::Call;
using scripting::Value;

// Gives scripts the lookup of plugin context, nested access restrictions, a clock and entity
// search. State lives in the call's BindingState: a restriction is a one-based index into its rule
// list, with 0 for none. RestrictAccess returns the previous index, which the script hands back to
// RestoreAccess when the restricted part ends, so the two must pair up like brackets. ContextOf
// throws a type error when the script runs without a plugin context, completing the message with
// the caller's words.
NativeContext& ContextOf(Call& call, std::string_view refusal) {
  auto* context = static_cast<NativeContext*>(call.GetState().host_context);
  if (context == nullptr) {
    throw scripting::ScriptException(scripting::ScriptException::kTypeError,
                                     "Only plugins can " + std::string(refusal));
  }
  return *context;
}

Value RestrictAccess(Call& call) {
  std::string edit_reason = call.GetString(0);
  std::string tool_reason = call.GetString(1);
  scripting::BindingState& state = call.GetState();
  const int32_t previous = state.access_restriction;
  // A nested restriction never loosens the one around it.
  if (const scripting::AccessRestriction* outer = state.CurrentRestriction()) {
    if (edit_reason.empty()) edit_reason = outer->read_only_reason;
    if (tool_reason.empty()) tool_reason = outer->tool_restriction;
  }
  auto& rules = state.access_restrictions;
  size_t position = 0;
  // Equal rules share one slot, so repeated callbacks don't grow the list. If ("a", "") is rule 1,
  // a nested ("", "b") inherits the first reason, becomes ("a", "b") as rule 2, and the call
  // returns 1.
  while (position < rules.size() &&
         (rules[position].read_only_reason != edit_reason || rules[position].tool_restriction != tool_reason)) {
    ++position;
  }
  if (position == rules.size()) rules.push_back({std::move(edit_reason), std::move(tool_reason)});
  state.access_restriction = static_cast<int32_t>(position + 1);
  return call.MakeNumber(previous);
}

Value RestoreAccess(Call& call) {
  const double level = call.GetNumber(0);
  // Any number is accepted; one that names no rule means no rule.
  call.GetState().access_restriction =
      std::isfinite(level) && level >= 0 && level <= INT32_MAX ? static_cast<int32_t>(level) : 0;
  return {};
}

Value Now(Call& call) {
  // The context is read directly, not through ContextOf, so scripts without one still get a time
  // from the steady clock.
  const auto* context = static_cast<NativeContext*>(call.GetState().host_context);
  const int64_t nanoseconds = context != nullptr && context->clock != nullptr && *context->clock
                                  ? (*context->clock)()
                                  : std::chrono::steady_clock::now().time_since_epoch().count();
  // The result is in milliseconds: 1,500,000 ns gives 1.5.
  return call.MakeNumber(static_cast<double>(nanoseconds) / 1e6);
}

Value InOperation(Call& call) {
  const scripting::Lease& lease = call.CheckLease();
  // An open operation isn't enough: it must not have failed, and the script's own operation must
  // exist and still be active.
  return call.MakeBoolean(lease.operation_open && !lease.operation_failed && lease.script_operation &&
                          lease.script_operation->IsActive());
}

Value FindEntity(Call& call) {
  // The range test is written so that NaN fails it, and it comes before the cast, which is
  // undefined for values that don't fit. 7.5 fails the floor test and gives null.
  const double id = call.GetNumber(0);
  // 2^64 and above, fractions, negatives and NaN name nothing.
  if (!(id >= 0 && id < 18446744073709551616.0) || std::floor(id) != id) return call.MakeNull();
  const scripting::Lease& lease = call.CheckLease();
  return call.MakeOptionalEntity(lease.task.model.FindEntity(model::EntityId(static_cast<uint64_t>(id))));
}

}  // namespace plugins::detail
