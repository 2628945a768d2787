// Calling the functions an extension's prelude returned and settling their results.
#include "engine/Entries.h"

#include <fmt/format.h>
#include <js/CallAndConstruct.h>
#include <js/JSON.h>
#include <js/Modules.h>
#include <js/Promise.h>

#include "engine/Run.h"
#include "engine/ThreadContext.h"
#include "engine/Values.h"

namespace scripting::detail {
namespace {

// The namespace of the main module, undefined when the engine ran none.
bool MainNamespace(JSContext* context, EngineState& engine, JS::MutableHandleValue result) {
  // An undefined result with a return of true means the engine has no main module. A return of
  // false means the namespace could not be made and leaves the exception pending for the caller to
  // take.
  result.setUndefined();
  const auto found = engine.modules.find(engine.main_module_name);
  if (found == engine.modules.end()) return true;
  JS::RootedObject module(context, *found->second);
  JSObject* namespace_object = JS::GetModuleNamespace(context, module);
  if (namespace_object == nullptr) return false;
  result.setObject(*namespace_object);
  return true;
}

// The namespace goes in front of the parsed texts: with module_first set and the texts "1" and
// "[2]", the function receives the namespace, the number 1 and an array. Any failure returns false
// at once and leaves its exception pending, which CallEntry then turns into a Failure.
bool BuildArguments(JSContext* context, EngineState& engine, const EngineEntry& entry,
                    JS::RootedValueVector& arguments) {
  if (entry.module_first) {
    JS::RootedValue namespace_value(context);
    if (!MainNamespace(context, engine, &namespace_value) || !arguments.append(namespace_value)) return false;
  }
  for (const std::string& text : entry.arguments) {
    JS::RootedValue argument(context);
    JS::RootedString json(context, NewString(context, text));
    if (json == nullptr || !JS_ParseJSON(context, json, &argument) || !arguments.append(argument)) return false;
  }
  return true;
}

// What the call's returned value came to, its fulfilled value written to the entry's result.
std::optional<Failure> SettleEntry(JSContext* context, EngineState& engine, const EngineEntry& entry,
                                   JS::HandleValue returned, std::string_view location) {
  JS::RootedValue settled(context);
  JS::RootedObject object(context, returned.isObject() ? &returned.toObject() : nullptr);
  const bool is_promise = object != nullptr && JS::IsPromiseObject(object);
  std::optional<Failure> failure = Settle(context, engine, returned, true, location, &settled);
  // Only a promise's fulfilled value is written. A function that returned a plain value, failed or
  // was stopped leaves the entry's result as it was.
  if (!failure && !engine.Stopped() && is_promise && entry.result != nullptr) {
    *entry.result = ValueText(context, settled);
  }
  return failure;
}

std::optional<Failure> CallEntry(JSContext* context, EngineState& engine, const EngineEntry& entry,
                                 std::string_view location) {
  // The function stays undefined when there is no extension value or it is not an object, so that
  // case ends in the same "no entry function" failure as a missing or uncallable property.
  JS::RootedValue function(context);
  if (engine.extension_value != nullptr && engine.extension_value->get().isObject()) {
    JS::RootedObject entries(context, &engine.extension_value->get().toObject());
    if (!JS_GetProperty(context, entries, entry.name.c_str(), &function)) return TakeException(context, location);
  }
  if (!function.isObject() || !JS::IsCallable(&function.toObject())) {
    return Failure{fmt::format("The engine's extension has no entry function '{}'", entry.name), std::nullopt};
  }
  JS::RootedValueVector arguments(context);
  // Parse errors are reported against "<argument>" instead of the caller's location, so bad JSON
  // is not looked up as a line of the run's own file.
  if (!BuildArguments(context, engine, entry, arguments)) return TakeException(context, "<argument>");

  Lease& lease = *engine.binding.lease;
  const bool was_read_only = lease.read_only;
  // An entry can tighten the lease but never loosen it: on a lease that is already read-only, an
  // entry with read_only false still runs read-only. The returns above come before this change, so
  // they have nothing to restore.
  lease.read_only = was_read_only || entry.read_only;
  engine.binding.closed_model = entry.closed_model;
  engine.binding.access_restriction = 0;
  engine.armed = true;
  engine.thread->Arm();
  JS::RootedValue returned(context);
  std::optional<Failure> failure;
  if (!JS::Call(context, JS::UndefinedHandleValue, function, arguments, &returned)) {
    // Disarming comes before TakeException, which reads properties of the thrown value and may run
    // script getters while doing so.
    Disarm(engine);
    failure = TakeException(context, location);
  } else {
    failure = SettleEntry(context, engine, entry, returned, location);
  }
  // The lease is restored only after settling, so a promise is settled under the same restriction
  // as the call that returned it.
  lease.read_only = was_read_only;
  engine.binding.closed_model = false;
  return failure;
}

}  // namespace

// If A fails, B is not flagged after_failure and C is, then A and C are called and B is skipped.
// Should C fail as well, its failure is dropped and A's is returned.
std::optional<Failure> CallEntries(JSContext* context, EngineState& engine, std::span<const EngineEntry> entries,
                                   std::string_view location) {
  std::optional<Failure> first;
  for (const EngineEntry& entry : entries) {
    if (engine.Stopped()) break;
    if (first && !entry.after_failure) continue;
    std::optional<Failure> failure = CallEntry(context, engine, entry, location);
    if (!first) first = std::move(failure);
  }
  return first;
}

}  // namespace scripting::detail
